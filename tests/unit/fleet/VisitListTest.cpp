#include "fleet/VisitList.h"

#include <gtest/gtest.h>

using fleet::Installation;
using fleet::RouteKind;

TEST(VisitList, FieldsQuotedOrPlainHeaderAndCommentsSkipped)
{
    const auto list = fleet::parseVisitList(
        "name,route,ini,members\r\n"
        "# night round\n"
        "\n"
        "Nord,/dev/ttyUSB3,nord.ini,\"0,1\"\n"
        "\"Haus \"\"Am Markt\"\", Ost\",0815,,\n"
        "  Süd ,  tcp://box:4001  \n");
    EXPECT_TRUE(list.errors.isEmpty()) << list.errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(list.installations.size(), 3);
    EXPECT_EQ(list.installations[0], (Installation{"Nord", "/dev/ttyUSB3", "nord.ini", "0,1"}));
    EXPECT_EQ(list.installations[1], (Installation{"Haus \"Am Markt\", Ost", "0815", "", ""}));
    EXPECT_EQ(list.installations[2], (Installation{QString::fromUtf8("Süd"), "tcp://box:4001", "", ""}));
}

TEST(VisitList, BadLinesAreNamedWithTheirNumberAndTheRestIsKept)
{
    const auto list = fleet::parseVisitList(
        "A,0815\n"                 // 1 good
        "B\n"                      // 2 one field
        "C,0815,x.ini,0,extra,x\n" // 3 too many
        "D,\"0815\n"               // 4 quote not closed
        ",0815\n"                  // 5 no name
        "A,0816\n"                 // 6 twice
        "E,hallo\n"                // 7 no route
        "F,0815,,4\n"              // 8 member 4
        "G,rfc2217://h:1,,\"3,0\"\n");  // 9 good
    ASSERT_EQ(list.installations.size(), 2);
    EXPECT_EQ(list.installations[1].name, QStringLiteral("G"));
    const QStringList expected{"line 2:", "line 3:", "line 4:", "line 5:", "line 6:", "line 7:", "line 8:"};
    ASSERT_EQ(list.errors.size(), expected.size()) << list.errors.join(QLatin1Char('\n')).toStdString();
    for (qsizetype i = 0; i < expected.size(); ++i) EXPECT_TRUE(list.errors[i].startsWith(expected[i])) << list.errors[i].toStdString();
    EXPECT_TRUE(list.errors[4].contains(QStringLiteral("\"A\""))) << list.errors[4].toStdString();
}

TEST(VisitList, RouteKinds)
{
    const QList<QPair<QString, RouteKind>> cases{
        {"/dev/ttyUSB0", RouteKind::Device},   {"tcp://10.0.0.5:4001", RouteKind::Network},
        {"rfc2217://site:4001", RouteKind::Network}, {"0815", RouteKind::Modem},
        {"0,089 123-45", RouteKind::Modem},    {"W0815", RouteKind::Modem},
        {"", RouteKind::Invalid},              {"udp://x:1", RouteKind::Invalid},
        {"ttyUSB0", RouteKind::Invalid},       {"--", RouteKind::Invalid}};
    for (const auto &[route, kind] : cases) EXPECT_EQ(fleet::routeKind(route), kind) << route.toStdString();
}

TEST(VisitList, WrittenListReadsBackTheSame)
{
    const QList<Installation> items{{"Nord, Halle 2", "/dev/ttyS0", "a \"b\".ini", "0,2"}, {"Ost", "0815", "", ""}};
    const auto list = fleet::parseVisitList(fleet::visitListText(items));
    EXPECT_TRUE(list.errors.isEmpty());
    EXPECT_EQ(list.installations, items);
}

TEST(VisitList, PhoneBookGivesEveryNamedEntryWithANumberOnce)
{
    const QList<comlink::PhoneEntry> entries{
        {"Neu 12.12.2026 ", ""}, {"Nord", "0815"}, {"", "0816"}, {"Nord", "0817"}, {"Ost", " 0,0891 "}, {"Kaputt", "abc"}};
    EXPECT_EQ(fleet::installationsFromPhoneBook(entries, "modem.ini"),
              (QList<Installation>{{"Nord", "0815", "modem.ini", ""}, {"Ost", "0,0891", "modem.ini", ""}}));
}

// The same list as a German spreadsheet saves it (";", members unquoted, a
// byte-order mark, Windows line ends) and as a plain CSV gives the same installations.
TEST(VisitList, SemicolonListsAndAByteOrderMarkAreRead)
{
    const QList<Installation> expected{{"Nord", "/dev/ttyUSB3", "nord.ini", "0,1"}, {"Haus; Ost", "0815", "", ""}};
    for (const char *text : {"name,route,ini,members\r\nNord,/dev/ttyUSB3,nord.ini,\"0,1\"\r\n\"Haus; Ost\",0815,,\r\n",
                             "\xEF\xBB\xBFname;route;ini;members\r\nNord;/dev/ttyUSB3;nord.ini;0,1\r\n\"Haus; Ost\";0815;;\r\n",
                             "\xEF\xBB\xBF# Nachtrunde\nNord;/dev/ttyUSB3;nord.ini;0,1\n\"Haus; Ost\";0815\n",
                             "\xEF\xBB\xBFNord,/dev/ttyUSB3,nord.ini,\"0,1\"\nHaus; Ost,0815\n"}) {
        const auto list = fleet::parseVisitList(text);
        EXPECT_TRUE(list.errors.isEmpty()) << text << list.errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(list.installations, expected) << text;
    }
}
