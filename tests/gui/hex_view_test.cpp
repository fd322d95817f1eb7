/*
 * Checks how a byte buffer becomes text in the hex view: line layout, font, scroll position, and
 * the inputs that must leave the view alone. A test passes bytes to ShowHexDump and mostly reads
 * back the document's text blocks, where a stray line break would show up as an extra block. A
 * dump replaces the whole text, and the first one also switches the font.
 */
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontInfo>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

#include "views/HexEdit.h"

namespace {

// A view inside a window with a proportional font of its own, as the pages hold it.
class HexView : public ::testing::Test {
protected:
    // The window gets its font before the view is made, so the view inherits it and a later change
    // by a dump can be told apart. The window is the view's parent and deletes it, so the raw
    // pointer is not deleted here.
    void SetUp() override
    {
        QFont pageFont(QStringLiteral("Liberation Sans"));
        pageFont.setPointSize(8);
        m_window.setFont(pageFont);
        m_window.resize(600, 300);
        view = new views::CHEXEdit(&m_window);
        view->setGeometry(0, 0, 560, 280);
        m_window.show();
        QApplication::processEvents();
    }

    void Show(const std::vector<uint8_t>& bytes)
    {
        view->ShowHexDump(bytes.data(), static_cast<uint32_t>(bytes.size()));
        QApplication::processEvents();
    }
    std::vector<QString> Lines() const
    {
        std::vector<QString> lines;
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
            lines.push_back(block.text());
        return lines;
    }

    views::CHEXEdit* view = nullptr;

private:
    QWidget m_window;
};

std::vector<uint8_t> Letters(std::size_t count)
{
    std::vector<uint8_t> bytes(count);
    // Wraps after Z: byte 26 is 0x41 again, so the data stays printable at any length.
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>('A' + i % 26);
    return bytes;
}

} // namespace

TEST_F(HexView, ShowsOneLinePerEightBytesWithoutStrayCarriageReturns)
{
    Show(Letters(16));
    const std::vector<QString> expected = {
        "00000000 : 41 42 43 44 45 46 47 48\tABCDEFGH",
        "00000008 : 49 4A 4B 4C 4D 4E 4F 50\tIJKLMNOP",
        "", // behind the last line end
    };
    EXPECT_EQ(Lines(), expected);
    EXPECT_FALSE(view->toPlainText().contains(u'\r'));
}

TEST_F(HexView, LineBreakBytesInTheDataNeverBreakALine)
{
    Show({0x0D, 0x0A, 0x0D, 0x0A, 0x09, 0x0C, 0x0B, 0x85, 0x0D, 0x0A});
    // Ten bytes fill one line and leave two for the next. Its six missing bytes are padded with 6
    // * 3 = 18 blanks in the hex part and 6 in the text part. No line end follows a short line, so
    // there is no empty last block.
    const std::vector<QString> expected = {
        "00000000 : 0D 0A 0D 0A 09 0C 0B 85\t........",
        "00000008 : 0D 0A " + QString(18, u' ') + "\t.." + QString(6, u' '),
    };
    EXPECT_EQ(Lines(), expected);
}

TEST_F(HexView, DumpFontIsAFixedPitch14PixelFaceAppliedByTheFirstDump)
{
    const QFont& font = view->DumpFont();
    EXPECT_EQ(font.pixelSize(), 14);
    EXPECT_EQ(font.weight(), QFont::Normal);
    EXPECT_FALSE(font.italic());
    // QFont holds what was asked for, QFontInfo what the system found for it, so this needs a
    // fixed-pitch face to be installed.
    EXPECT_TRUE(QFontInfo(font).fixedPitch()) << QFontInfo(font).family().toStdString();

    EXPECT_NE(view->font(), font) << "until the first dump the view shows the page's font";
    Show(Letters(3));
    EXPECT_EQ(view->font(), font);
    EXPECT_EQ(QFontInfo(view->font()).pixelSize(), 14);
}

TEST_F(HexView, NullBufferOrZeroCountLeavesTheViewUntouched)
{
    view->setPlainText("typed by the operator");
    const QFont before = view->font();
    const std::vector<uint8_t> bytes = Letters(8);
    view->ShowHexDump(nullptr, 8);
    view->ShowHexDump(bytes.data(), 0);
    EXPECT_EQ(view->toPlainText(), "typed by the operator");
    EXPECT_EQ(view->font(), before) << "not even the font is applied";
}

TEST_F(HexView, ACountOverTheLimitIsRefusedAndTheViewIsUnchanged)
{
    view->setPlainText("earlier text");
    const QFont before = view->font();
    // Refused before a byte is read: a short buffer is enough (ASan would see a read past it).
    const std::vector<uint8_t> bytes = Letters(16);
    // The first count over the limit, and the largest a uint32_t holds, where adding to it in 32
    // bits would wrap.
    for (uint32_t count : {views::kMaxHexDumpBytes + 1, UINT32_MAX}) {
        EXPECT_THROW(view->ShowHexDump(bytes.data(), count), std::invalid_argument) << count;
        EXPECT_EQ(view->toPlainText(), "earlier text");
        EXPECT_EQ(view->font(), before);
    }
}

TEST_F(HexView, ASecondShorterDumpReplacesTheFirstAndTypedText)
{
    Show(Letters(24));
    view->moveCursor(QTextCursor::End);
    view->insertPlainText("typed");
    Show({0x41, 0x42, 0x0A});
    const std::vector<QString> expected = {
        "00000000 : 41 42 0A " + QString(15, u' ') + "\tAB." + QString(5, u' '),
    };
    EXPECT_EQ(Lines(), expected);
}

TEST_F(HexView, EachDumpStartsAtTheTop)
{
    Show(Letters(1024));
    view->moveCursor(QTextCursor::End);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    // If the view had not scrolled, the zero checked below would prove nothing.
    ASSERT_GT(view->verticalScrollBar()->value(), 0);

    Show(Letters(1024));
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
    EXPECT_EQ(view->textCursor().position(), 0);
    // 1024 / 8 = 128 lines, plus the empty block behind the last line end.
    EXPECT_EQ(view->document()->blockCount(), 129);
}

TEST_F(HexView, LinesWiderThanTheViewDoNotWrap)
{
    // A full line has 11 + 23 + 1 + 8 = 43 characters, too wide for 120 pixels in a 14 pixel face.
    view->setGeometry(0, 0, 120, 200);
    Show(Letters(16));
    const QTextBlock first = view->document()->begin();
    view->document()->documentLayout()->blockBoundingRect(first); // lays the block out
    ASSERT_NE(first.layout(), nullptr);
    EXPECT_EQ(first.layout()->lineCount(), 1);
}
