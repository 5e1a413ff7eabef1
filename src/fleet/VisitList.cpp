#include "VisitList.h"

#include <QRegularExpression>
#include <QSet>

namespace fleet {

namespace {

// Splits one CSV line at `separator`; false when a quoted field does not end.
bool splitFields(const QString &line, QChar separator, QStringList &fields)
{
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c != QLatin1Char('"')) field += c;
            else if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) field += line[++i];
            else quoted = false;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == separator) {
            fields << field.trimmed();
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field.trimmed();
    return !quoted;
}

QString quoted(const QString &field)
{
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"'))) return field;
    return QLatin1Char('"') + QString(field).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The batch visit takes members 0 to 3, comma-separated, each once.
bool validMembers(const QString &members)
{
    static const QRegularExpression shape(QStringLiteral("^[0-3](,[0-3]){0,3}$"));
    return members.isEmpty() || shape.match(members).hasMatch();
}

QString lineError(int number, const QString &why) { return QStringLiteral("line %1: %2").arg(number).arg(why); }

// A spreadsheet saved with German settings separates by ';' (and then writes
// members as 0,1 unquoted): whichever of the two comes first outside quotes
// in the first line that is not blank or a comment (the header, where there is one).
QChar separatorOf(const QStringList &lines)
{
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#'))) continue;
        bool quoted = false;
        for (const QChar c : line) {
            if (c == QLatin1Char('"')) quoted = !quoted;
            else if (!quoted && (c == QLatin1Char(',') || c == QLatin1Char(';'))) return c;
        }
        break;
    }
    return QLatin1Char(',');
}

}  // namespace

RouteKind routeKind(const QString &route)
{
    static const QRegularExpression dialled(QStringLiteral("^[0-9#*,WwPpTt +-]+$"));
    if (route.startsWith(QLatin1Char('/'))) return RouteKind::Device;
    if (route.startsWith(QLatin1String("tcp://")) || route.startsWith(QLatin1String("rfc2217://"))) return RouteKind::Network;
    if (dialled.match(route).hasMatch() && route.contains(QRegularExpression(QStringLiteral("[0-9]")))) return RouteKind::Modem;
    return RouteKind::Invalid;
}


VisitList parseVisitList(const QByteArray &text)
{
    VisitList list;
    QSet<QString> names;
    QString whole = QString::fromUtf8(text);
    if (whole.startsWith(QChar(0xFEFF))) whole.remove(0, 1);  // the byte-order mark some editors write
    const QStringList lines = whole.remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    const QChar separator = separatorOf(lines);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = int(i + 1);
        const QString &line = lines[i];
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#'))) continue;
        QStringList fields;
        if (!splitFields(line, separator, fields)) {
            list.errors << lineError(number, QStringLiteral("a quoted field does not end"));
            continue;
        }
        if (i == 0 && fields.value(0).compare(QLatin1String("name"), Qt::CaseInsensitive) == 0) continue;
        if (fields.size() < 2 || fields.size() > 4) {
            list.errors << lineError(number, QStringLiteral("wants 2 to 4 fields (name,route,ini,members), has %1").arg(fields.size()));
            continue;
        }
        const Installation item{fields[0], fields[1], fields.value(2), fields.value(3)};
        if (item.name.isEmpty()) list.errors << lineError(number, QStringLiteral("no name"));
        else if (names.contains(item.name)) list.errors << lineError(number, QStringLiteral("\"%1\" is listed twice").arg(item.name));
        else if (routeKind(item.route) == RouteKind::Invalid)
            list.errors << lineError(number, QStringLiteral("\"%1\" is no device, address or number").arg(item.route));
        else if (!validMembers(item.members))
            list.errors << lineError(number, QStringLiteral("members \"%1\" are not 0 to 3").arg(item.members));
        else {
            names.insert(item.name);
            list.installations << item;
        }
    }
    return list;
}

QByteArray visitListText(const QList<Installation> &installations)
{
    QString text = QStringLiteral("name,route,ini,members\n");
    for (const Installation &item : installations)
        text += QStringList{quoted(item.name), quoted(item.route), quoted(item.ini), quoted(item.members)}.join(QLatin1Char(','))
                + QLatin1Char('\n');
    return text.toUtf8();
}

QList<Installation> installationsFromPhoneBook(const QList<comlink::PhoneEntry> &entries, const QString &ini)
{
    QList<Installation> out;
    QSet<QString> names;
    for (const comlink::PhoneEntry &entry : entries) {
        const QString name = entry.name.trimmed();
        if (name.isEmpty() || names.contains(name) || routeKind(entry.number.trimmed()) != RouteKind::Modem) continue;
        names.insert(name);
        out << Installation{name, entry.number.trimmed(), ini, QString()};
    }
    return out;
}

}  // namespace fleet
