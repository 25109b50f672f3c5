#pragma once

#include "platform/pixmere/CodecInterfaces.h"

#include <vector>

// "Image.CcittParams", "Image.CcittServices", "Image.ZipServices" and their
// codecs; internal, made through the factory.
namespace Image {

class CCcittParams : public ICcittParams {
public:
    void SetScheme(int32_t scheme) override { m_scheme = scheme; }
    int32_t GetScheme() const override { return m_scheme; }
    void SetOptions(int32_t endOfBlock, int32_t byteAlign) override {
        m_endOfBlock = endOfBlock;
        m_byteAlign = byteAlign;
    }
    int32_t GetEndOfBlock() const override { return m_endOfBlock; }
    int32_t GetByteAlign() const override { return m_byteAlign; }
    void SetColumns(int32_t columns) override { m_columns = columns; }
    int32_t GetColumns() const override { return m_columns; }
    void SetRows(int32_t rows) override { m_rows = rows; }
    int32_t GetRows() const override { return m_rows; }

private:
    int32_t m_scheme = csGroup4;
    int32_t m_endOfBlock = 1;
    int32_t m_byteAlign = 0;
    int32_t m_columns = 0;
    int32_t m_rows = 0;
};

// Encoded bytes waiting for Output, and the call-order rules every codec
// of the layer shares.
class CBufferedCodec : public ICodec {
public:
    bool Output(ICodecBuffer& output) final;

protected:
    void CheckEncoding() const;
    void MarkFinished();

    std::vector<uint8_t> m_out;

private:
    size_t m_read = 0;
    bool m_finished = false;
};

// CCITT T.6 (Group 4) from run-length rows.
class CG4Encoder : public CBufferedCodec {
public:
    CG4Encoder(const ICcittParams& params, VObj::CPtr<IProcessingCallback> callback);

    void Encode(ICodecBuffer& input) override;
    void Finish() override;

private:
    void EncodeRow(const int32_t* runs, size_t count);
    void CodeLine();
    void PutBits(uint32_t code, int length);
    void PutRun(bool black, int32_t run);
    void FlushBits();

    int32_t m_columns;
    int32_t m_rows;
    bool m_endOfBlock;
    bool m_byteAlign;
    VObj::CPtr<IProcessingCallback> m_callback;
    int32_t m_rowsDone = 0;
    std::vector<int32_t> m_pending;   // integers of a row not yet closed
    std::vector<int32_t> m_reference; // changing elements of the previous row
    std::vector<int32_t> m_coding;    // those of the row being coded
    uint64_t m_bits = 0;
    int m_bitCount = 0;
};

class CCcittServices : public ICcittServices {
public:
    VObj::CPtr<ICodec> CreateEncoder(const ICcittParams& params,
                                     const VObj::CPtr<IProcessingCallback>& callback) override;
};

class CZipServices : public IZipServices {
public:
    VObj::CPtr<ICodec> CreateCompressor(int32_t level) override;
};

} // namespace Image
