#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The fake server's SOAP parsing and writing, apart from the client's:
// requests are read with libxml2's tree parser into plain nodes, answers
// are written as text.
namespace TestSupport::FakeSoap {

inline constexpr char kEnvelopeNamespace[] = "http://schemas.xmlsoap.org/soap/envelope/";

struct CNode {
    std::string Name; // local name
    std::string Namespace;
    std::string Text; // the concatenated text of the node itself
    bool Nil = false;
    std::vector<std::unique_ptr<CNode>> Children;

    const CNode* Child(const std::string& name) const;
    std::vector<const CNode*> ChildrenNamed(const std::string& name) const;
    std::string String(const std::string& name) const; // "" when missing or nil
    bool IsNilOrMissing(const std::string& name) const;
    int32_t Int(const std::string& name) const;
    int64_t Long(const std::string& name) const;
    bool Bool(const std::string& name) const;
};

struct CCall {
    std::string Operation;
    std::string Namespace;
    std::unique_ptr<CNode> Parameters; // the operation element
};

// False for malformed XML or no envelope/body/operation element.
bool ParseRequest(const std::string& body, CCall& call);

std::string Escape(const std::string& text);
std::string Base64Encode(const std::string& bytes);
bool Base64Decode(const std::string& text, std::string& bytes);

// Builds one response envelope.
class CWriter {
public:
    CWriter(const std::string& operation, const std::string& serviceNamespace);
    CWriter& Open(const std::string& name);
    CWriter& Close(const std::string& name);
    CWriter& Value(const std::string& name, const std::string& text);  // escaped
    CWriter& String(const std::string& name, const std::string& text); // nil when empty
    CWriter& Nil(const std::string& name);
    CWriter& Int(const std::string& name, int64_t value);
    CWriter& Bool(const std::string& name, bool value);
    CWriter& Raw(const std::string& xml);
    std::string Finish();

private:
    std::string m_operation;
    std::string m_text;
};

std::string MakeFault(const std::string& faultCode, const std::string& faultString,
                      const std::string& detail);

} // namespace TestSupport::FakeSoap
