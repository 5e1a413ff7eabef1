#include "PostgresAddress.h"

#include <QRegularExpression>
#include <QUrl>

namespace fleet {

namespace {

constexpr qsizetype MaxAddress = 8192;
const QString Password = QStringLiteral("password");

bool validKey(const QString &key)
{
    static const QRegularExpression shape(QStringLiteral("^[a-z_]{1,40}$"));
    return shape.match(key).hasMatch();
}

// The driver passes the options on as one string in which it turns every ';'
// into a space; such a value, or a control character, cannot get through whole.
QString checkValue(const QString &key, const QString &value)
{
    for (const QChar c : value)
        if (c == QLatin1Char(';') || c.unicode() < 0x20)
            return QStringLiteral("option \"%1\": a value with ';' or a control character cannot be passed on").arg(key);
    return {};
}

void add(PostgresAddress &address, const QString &key, const QString &value)
{
    if (!address.error.isEmpty()) return;
    if (!validKey(key)) address.error = QStringLiteral("option \"%1\": not an option name").arg(key.left(40));
    else if (const QString why = checkValue(key, value); !why.isEmpty()) address.error = why;
    else address.options << qMakePair(key, value);
}

QString decoded(const QString &text) { return QUrl::fromPercentEncoding(text.toUtf8()); }

// postgresql://[user[:password]@][host[:port][,...]][/dbname][?key=value&...]
void parseUri(const QString &text, PostgresAddress &address)
{
    QString rest = text.mid(text.indexOf(QLatin1String("://")) + 3);
    QString query;
    if (const qsizetype mark = rest.indexOf(QLatin1Char('?')); mark >= 0) query = rest.mid(mark + 1), rest.truncate(mark);
    QString dbname;
    bool hasPath = false;
    if (const qsizetype slash = rest.indexOf(QLatin1Char('/')); slash >= 0) dbname = rest.mid(slash + 1), rest.truncate(slash), hasPath = true;
    if (const qsizetype at = rest.lastIndexOf(QLatin1Char('@')); at >= 0) {
        const QString userInfo = rest.left(at);
        rest = rest.mid(at + 1);
        const qsizetype colon = userInfo.indexOf(QLatin1Char(':'));
        if (!userInfo.left(colon).isEmpty()) add(address, QStringLiteral("user"), decoded(userInfo.left(colon)));
        if (colon >= 0) add(address, Password, decoded(userInfo.mid(colon + 1)));
    }
    QStringList hosts, ports;
    bool anyPort = false;
    for (const QString &spec : rest.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString host = spec, port;
        if (spec.startsWith(QLatin1Char('['))) {  // [IPv6]:port
            const qsizetype close = spec.indexOf(QLatin1Char(']'));
            if (close < 0) return void(address.error = QStringLiteral("option \"host\": an IPv6 address without its \"]\""));
            host = spec.mid(1, close - 1);
            if (spec.mid(close + 1).startsWith(QLatin1Char(':'))) port = spec.mid(close + 2);
        } else if (const qsizetype colon = spec.lastIndexOf(QLatin1Char(':')); colon >= 0) {
            host = spec.left(colon);
            port = spec.mid(colon + 1);
        }
        bool numeric = false;
        if (!port.isEmpty() && (port.toInt(&numeric), !numeric || port.toInt() < 1 || port.toInt() > 65535))
            return void(address.error = QStringLiteral("option \"port\": \"%1\" is no port").arg(port.left(20)));
        hosts << decoded(host);
        ports << port;
        anyPort = anyPort || !port.isEmpty();
    }
    if (!hosts.isEmpty() && !hosts.join(QString()).isEmpty()) add(address, QStringLiteral("host"), hosts.join(QLatin1Char(',')));
    if (anyPort) add(address, QStringLiteral("port"), ports.join(QLatin1Char(',')));
    if (hasPath && !dbname.isEmpty()) add(address, QStringLiteral("dbname"), decoded(dbname));
    for (const QString &pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals < 0) return void(address.error = QStringLiteral("option \"%1\": no value").arg(decoded(pair).left(40)));
        add(address, decoded(pair.left(equals)), decoded(pair.mid(equals + 1)));
    }
}

// keyword = value, separated by spaces; a value in single quotes may hold spaces, \' and \\.
void parseKeyValues(const QString &text, PostgresAddress &address)
{
    qsizetype i = 0;
    const auto skipSpace = [&] {
        while (i < text.size() && text[i].isSpace()) ++i;
    };
    while (address.error.isEmpty()) {
        skipSpace();
        if (i >= text.size()) return;
        const qsizetype keyStart = i;
        while (i < text.size() && text[i] != QLatin1Char('=') && !text[i].isSpace()) ++i;
        const QString key = text.mid(keyStart, i - keyStart);
        skipSpace();
        if (i >= text.size() || text[i] != QLatin1Char('='))
            return void(address.error = QStringLiteral("option \"%1\": no \"=\" after it").arg(key.left(40)));
        ++i;
        skipSpace();
        QString value;
        if (i < text.size() && text[i] == QLatin1Char('\'')) {
            ++i;
            bool closed = false;
            while (i < text.size()) {
                if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) value += text[++i];
                else if (text[i] == QLatin1Char('\'')) {
                    closed = true;
                    break;
                } else value += text[i];
                ++i;
            }
            if (!closed) return void(address.error = QStringLiteral("option \"%1\": a quoted value does not end").arg(key.left(40)));
            ++i;
        } else {
            while (i < text.size() && !text[i].isSpace()) {
                if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) ++i;
                value += text[i++];
            }
        }
        add(address, key, value);
    }
}

}  // namespace

bool isPostgresAddress(const QString &address)
{
    static const QRegularExpression keyValue(QStringLiteral("^\\s*[a-z_]+\\s*="));
    return address.startsWith(QLatin1String("postgresql://")) || address.startsWith(QLatin1String("postgres://"))
        || keyValue.match(address).hasMatch();
}

PostgresAddress parsePostgresAddress(const QString &text)
{
    PostgresAddress address;
    if (text.size() > MaxAddress) address.error = QStringLiteral("the address is longer than %1 characters").arg(MaxAddress);
    else if (!isPostgresAddress(text)) address.error = QStringLiteral("not a PostgreSQL address");
    else if (text.contains(QLatin1String("://"))) parseUri(text, address);
    else parseKeyValues(text, address);
    if (!address.error.isEmpty()) address.options.clear();
    return address;
}

QString PostgresAddress::connectionString() const
{
    QStringList parts;
    for (const auto &[key, value] : options)
        parts << key + QStringLiteral("='") + QString(value).replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("'"), QLatin1String("\\'"))
                     + QLatin1Char('\'');
    return parts.join(QLatin1Char(' '));
}

QString PostgresAddress::shown() const
{
    QStringList parts;
    for (const auto &[key, value] : options)
        if (key != Password) parts << key + QLatin1Char('=') + value;
    return parts.join(QLatin1Char(' '));
}

}  // namespace fleet
