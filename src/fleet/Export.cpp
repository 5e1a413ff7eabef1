#include "Export.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

namespace fleet {

namespace {

const QStringList Columns{QStringLiteral("kind"), QStringLiteral("installation"), QStringLiteral("visit"), QStringLiteral("lift"),
                          QStringLiteral("installation_code"), QStringLiteral("version"), QStringLiteral("trips"),
                          QStringLiteral("operating_hours"), QStringLiteral("fault_count"), QStringLiteral("code"),
                          QStringLiteral("value"), QStringLiteral("occurred"), QStringLiteral("first_seen"), QStringLiteral("last_seen")};

QString csvField(const QString &text, QChar separator)
{
    if (!text.contains(separator) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

struct Writer {
    QIODevice &out;
    ExportFormat format;
    QChar separator;
    bool first = true;
    bool failed = false;

    void write(const QByteArray &bytes) { failed = failed || out.write(bytes) != bytes.size(); }
    // One row; values by column, null for none.
    void row(const QVariantList &values)
    {
        if (format == ExportFormat::Csv) {
            QStringList fields;
            for (const QVariant &value : values) fields << (value.isNull() ? QString() : csvField(value.toString(), separator));
            return write((fields.join(separator) + QStringLiteral("\r\n")).toUtf8());
        }
        QJsonObject object;
        for (qsizetype i = 1; i < values.size(); ++i)
            if (!values[i].isNull()) object.insert(Columns[i], QJsonValue::fromVariant(values[i]));
        write((first ? QByteArray("\n") : QByteArray(",\n")) + QJsonDocument(object).toJson(QJsonDocument::Compact));
        first = false;
    }
};

QVariant member(const QVariant &value) { return value.toInt() < 0 ? QVariant() : value; }

}  // namespace

bool exportData(FleetStore &store, QIODevice &out, ExportFormat format, QChar separator, const QDate &since, QString *error)
{
    const QString from = since.isValid() ? since.toString(Qt::ISODate) : QStringLiteral("0");
    Writer writer{out, format, separator};
    if (format == ExportFormat::Csv) writer.write((Columns.join(separator) + QStringLiteral("\r\n")).toUtf8());
    else writer.write("{\"readings\": [");

    QSqlQuery query(store.database());
    query.setForwardOnly(true);  // row by row, not the whole result in memory
    query.prepare(QStringLiteral("SELECT i.name, v.started, r.member, r.installation_code, r.version, r.trips, r.operating_hours, r.fault_count"
                                 " FROM readings r JOIN visits v ON v.id = r.visit_id JOIN installations i ON i.id = v.installation_id"
                                 " WHERE v.started >= ? ORDER BY v.started, i.name, r.member"));
    query.addBindValue(from);
    if (!query.exec()) return *error = query.lastError().text(), false;
    while (query.next() && !writer.failed)
        writer.row({QStringLiteral("reading"), query.value(0), query.value(1), member(query.value(2)), query.value(3), query.value(4),
                    query.value(5), query.value(6), query.value(7), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    query.finish();

    if (format == ExportFormat::Json) {
        writer.write("\n], \"faults\": [");
        writer.first = true;
    }
    query.prepare(QStringLiteral("SELECT i.name, f.member, f.category, f.number, f.value, f.occurred, fv.started, lv.started FROM faults f"
                                 " JOIN installations i ON i.id = f.installation_id JOIN visits fv ON fv.id = f.first_visit_id"
                                 " JOIN visits lv ON lv.id = f.last_visit_id WHERE lv.started >= ? ORDER BY i.name, f.member, f.occurred, f.id"));
    query.addBindValue(from);
    if (!query.exec()) return *error = query.lastError().text(), false;
    while (query.next() && !writer.failed)
        writer.row({QStringLiteral("fault"), query.value(0), QVariant(), member(query.value(1)), QVariant(), QVariant(), QVariant(), QVariant(),
                    QVariant(), FaultSeen{-1, query.value(2).toString(), query.value(3).toInt(), {}, {}}.code(), query.value(4),
                    query.value(5).toString().isEmpty() ? QVariant() : query.value(5), query.value(6), query.value(7)});
    if (format == ExportFormat::Json) writer.write("\n]}\n");
    if (writer.failed) return *error = out.errorString(), false;
    return true;
}

}  // namespace fleet
