#include "server/ServerProxies.h"

#include "server/HollinderServicesProxy.h"
#include "server/ServerSettings.h"
#include "workspace/ExportAddress.h"

#include <memory>

namespace {

// Function-local, so that at program end they go before the settings they
// read; the application releases them itself at exit.
std::unique_ptr<CHollinderServicesProxy>& LogServerProxy() {
    static std::unique_ptr<CHollinderServicesProxy> proxy;
    return proxy;
}

std::unique_ptr<CHollinderServicesProxy>& ExportServerProxy() {
    static std::unique_ptr<CHollinderServicesProxy> proxy;
    return proxy;
}

// Deletes the previous client, then keeps the new one.
void SetServicesProxy(std::unique_ptr<CHollinderServicesProxy>& holder,
                      std::unique_ptr<CHollinderServicesProxy> proxy) {
    holder.reset();
    holder = std::move(proxy);
}

bool IsUsable(CHollinderServicesProxy& proxy, const VObj::CUnicodeString& url,
              const VObj::CUnicodeString& user, const VObj::CUnicodeString& password) {
    return proxy.GetUrl() == url && proxy.GetUserName() == user &&
           proxy.GetPassword() == password && !proxy.IsSessionLost();
}

} // namespace

CHollinderServicesProxy* GetLogServerProxy() {
    std::lock_guard<std::recursive_mutex> lock(GetLogServerProxyLock());
    VObj::CUnicodeString url = ExtractServerAddress(ServerSettings::GetLogServer());
    VObj::CUnicodeString user;
    VObj::CUnicodeString password;
    ServerSettings::GetServersCredentials(user, password);
    std::unique_ptr<CHollinderServicesProxy>& holder = LogServerProxy();
    if (holder && !IsUsable(*holder, url, user, password))
        SetServicesProxy(holder, nullptr);
    if (!holder && !url.IsEmpty())
        SetServicesProxy(holder,
                         std::make_unique<CHollinderServicesProxy>(url, user, password, false));
    return holder.get();
}

CHollinderServicesProxy* GetExportServerProxy(const VObj::CUnicodeString& url,
                                              const VObj::CUnicodeString& user,
                                              const VObj::CUnicodeString& password) {
    VObj::CUnicodeString wantedUser = user;
    VObj::CUnicodeString wantedPassword = password;
    if (url == ExtractServerAddress(ServerSettings::GetLogServer()))
        ServerSettings::GetServersCredentials(wantedUser, wantedPassword);
    std::unique_ptr<CHollinderServicesProxy>& holder = ExportServerProxy();
    if (holder && !IsUsable(*holder, url, wantedUser, wantedPassword))
        SetServicesProxy(holder, nullptr);
    if (!holder)
        SetServicesProxy(holder, std::make_unique<CHollinderServicesProxy>(url, wantedUser,
                                                                           wantedPassword, false));
    return holder.get();
}

std::recursive_mutex& GetLogServerProxyLock() {
    static std::recursive_mutex lock;
    return lock;
}

void ReleaseLogServerProxy() {
    std::lock_guard<std::recursive_mutex> lock(GetLogServerProxyLock());
    SetServicesProxy(LogServerProxy(), nullptr);
}

void ReleaseExportServerProxy() {
    SetServicesProxy(ExportServerProxy(), nullptr);
}
