#include "DeliveredTexts.h"
#include "TestApp.h"

#include "core/Bytes.h"
#include "monitorview/RecordBar.h"
#include "record/CaptureReader.h"
#include "record/SessionRecorder.h"
#include "shell/Configuration.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The monitor's record switch over a recorder on virtual time, with the delivered German texts.
struct RecordBarTest : ::testing::Test {
    void SetUp() override
    {
        testsupport::testApp<QApplication>();
        config = deliveredTextsConfiguration(time, tmp);
        bar = std::make_unique<monitorview::RecordBar>(config.get());
        monitorview::bindRecordBar(*bar, recorder, [this] { return nextFile; });
        bar->resize(400, bar->sizeHint().height());
    }

    QTemporaryDir tmp;
    core::VirtualTime time;
    std::unique_ptr<shell::Configuration> config;
    record::SessionRecorder recorder{time};
    std::unique_ptr<monitorview::RecordBar> bar;
    QString nextFile = tmp.filePath(QStringLiteral("haltron-20261208-042231.pcap"));
};

TEST_F(RecordBarTest, AClickRecordsShowsTheFileAndItsGrowingSizeAndAnotherStops)
{
    EXPECT_EQ(bar->button()->text(), QStringLiteral("Aufzeichnen"));
    EXPECT_EQ(bar->fileLabel()->text(), QStringLiteral("keine Aufzeichnung"));

    QTest::mouseClick(bar->button(), Qt::LeftButton);
    ASSERT_TRUE(recorder.isRecording());
    EXPECT_TRUE(bar->button()->isChecked());
    EXPECT_EQ(bar->fileLabel()->text(), QStringLiteral("haltron-20261208-042231.pcap"));
    EXPECT_EQ(bar->fileLabel()->toolTip(), nextFile);
    const QString before = bar->sizeLabel()->text();
    for (int i = 0; i < 60; ++i) recorder.noteRequest(core::bytes({0xF1, 0x60}));
    EXPECT_NE(bar->sizeLabel()->text(), before);
    EXPECT_EQ(bar->sizeLabel()->text(), monitorview::RecordBar::sizeText(recorder.size()));

    QTest::mouseClick(bar->button(), Qt::LeftButton);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(bar->fileLabel()->text(), QStringLiteral("keine Aufzeichnung"));
    EXPECT_EQ(record::readCaptureFile(nextFile).records.size(), 61);
}

TEST_F(RecordBarTest, AFullDiskLeavesTheButtonUpWithTheReason)
{
    if (!QFile::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full";
    nextFile = QStringLiteral("/dev/full");
    QTest::mouseClick(bar->button(), Qt::LeftButton);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(bar->button()->isChecked());
    EXPECT_TRUE(bar->fileLabel()->text().startsWith(QStringLiteral("Aufzeichnung abgebrochen: /dev/full: ")))
        << bar->fileLabel()->text().toStdString();
    EXPECT_TRUE(bar->fileLabel()->styleSheet().contains(QStringLiteral("color")));
}

TEST(RecordBarSize, TextsByMagnitude)
{
    const std::pair<qint64, const char *> cases[] = {
        {0, "0 B"}, {1023, "1023 B"}, {1024, "1 kB"}, {1024 * 1024 - 1, "1023 kB"}, {5 * 1024 * 1024 + 300 * 1024, "5.3 MB"}};
    for (const auto &[bytes, text] : cases) EXPECT_EQ(monitorview::RecordBar::sizeText(bytes), QString::fromLatin1(text));
}

}  // namespace
