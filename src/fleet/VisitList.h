#pragma once

#include "comlink/PhoneBook.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace fleet {

// How an installation is reached: a device of its own (a cable), a device
// server's address, or a number dialled on one of the runner's modem lines.
enum class RouteKind { Device, Network, Modem, Invalid };
RouteKind routeKind(const QString &route);

// One line of a visit list.
struct Installation {
    QString name;
    QString route;
    QString ini;      // empty: the runner's default INI
    QString members;  // the batch visit's "/g=" list, empty for the linked controller itself
    bool operator==(const Installation &) const = default;
};

struct VisitList {
    QList<Installation> installations;
    QStringList errors;  // "line N: why", one per refused line
};

// The list as CSV, UTF-8: name,route,ini,members, with fields in double
// quotes where they hold commas ("" for a quote). Blank lines and lines
// starting with "#" are skipped; a first line "name,route,..." is a header.
VisitList parseVisitList(const QByteArray &text);
QByteArray visitListText(const QList<Installation> &installations);

// Every phone book entry with a number, as installations dialled by modem.
QList<Installation> installationsFromPhoneBook(const QList<comlink::PhoneEntry> &entries, const QString &ini);

inline constexpr qint64 MaxListSize = 4 * 1024 * 1024;

}  // namespace fleet
