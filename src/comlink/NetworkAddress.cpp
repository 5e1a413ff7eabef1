#include "NetworkAddress.h"

#include <QUrl>

namespace comlink {

namespace {
const QString RawScheme = QStringLiteral("tcp");
const QString TelnetScheme = QStringLiteral("rfc2217");
}  // namespace

bool NetworkAddress::named(const QString &device)
{
    return device.startsWith(RawScheme + QLatin1String("://"), Qt::CaseInsensitive)
           || device.startsWith(TelnetScheme + QLatin1String("://"), Qt::CaseInsensitive);
}

std::optional<NetworkAddress> NetworkAddress::parse(const QString &device)
{
    if (!named(device)) return std::nullopt;
    const QUrl url(device.trimmed(), QUrl::StrictMode);
    const int port = url.port(-1);
    if (!url.isValid() || url.host().isEmpty() || port < 1 || port > 65535 || !url.userInfo().isEmpty()
        || (!url.path().isEmpty() && url.path() != QLatin1String("/")) || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    const Kind kind = url.scheme().compare(TelnetScheme, Qt::CaseInsensitive) == 0 ? Kind::Rfc2217 : Kind::Raw;
    return NetworkAddress{kind, url.host(), quint16(port)};
}

}  // namespace comlink
