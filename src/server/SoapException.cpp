/*
 * Turns a failed web service call into an exception with text for the operator, choosing between
 * the server's own fault detail and a message assembled from the client's error state.
 */
#include "server/SoapException.h"

#include "server/HollinderWebServiceT.h"
#include "server/ServerErrorText.h"

CSoapException::CSoapException(const VObj::CUnicodeString& text)
    : m_text(TranslateServerText(text)) {}

void ThrowSoapError(bool succeeded, const VObj::CUnicodeString& serverUrl,
                    const HollinderWebService::CHollinderWebServiceT& client) {
    if (succeeded)
        return;
    const HollinderWebService::CSoapFault& fault = client.GetFault();
    // Without a recognised code the fault's detail is not used and the formatted message takes its
    // place.
    if (client.GetClientError() == HollinderWebService::seSoapFault && fault.IsRecognised)
        throw CSoapException(fault.Detail);
    throw CSoapException(FormatServerErrorText(
        client.GetClientError(), client.GetStatusCode(), GetServerPartOfUrl(serverUrl),
        client.GetLastSocketError(), client.GetLastSocketErrorText()));
}
