/*
 * Gives registry tests a store of their own: the platform's registry reads and writes a file in a
 * temporary directory, message boxes go to a recorder, and requests to end the program are
 * collected as exit codes. A test fills the file with writeStore(), calls operations on reg, then
 * compares shown(), endings and storeText() with what it expects. Store path, read-only switch and
 * terminator are global state, so SetUp must set them before reg is used and TearDown puts them
 * back for the next test.
 */
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <ostream>
#include <vector>

#include "foundation/CRegistry.h"
#include "foundation/Globals.h"
#include "platform/registry/Registry.h"
#include "platform/ui/PromptRecorder.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/Terminator.h"
#include "support/QtPrinters.h"


namespace registry_test {

struct ShownPrompt {
    QString text;
    int style = 0;
    QString title;
    bool operator==(const ShownPrompt&) const = default;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// ShownPrompt; without it a failed comparison would print raw bytes.
inline void PrintTo(const ShownPrompt& p, std::ostream* os)
{
    *os << "{\"" << p.text.toStdString() << "\", " << p.style << ", \"" << p.title.toStdString() << "\"}";
}

// A registry file of its own, the prompts recorded and the end of the program observed.
class RegistryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("registry.reg"));
        platform::registry::setStorePath(path);
        platform::registry::setReadOnly(false);
        // The lambda captures this, so TearDown has to replace it before the fixture is destroyed.
        platform::ui::setTerminator([this](int code) { endings.push_back(code); });
        platform::ui::resetProgramEnded();
        zefra::gbRegistry_Writable = false;
    }
    void TearDown() override
    {
        platform::ui::setTerminator({});
        platform::ui::resetProgramEnded();
        platform::registry::setReadOnly(false);
        platform::registry::setStorePath(QString());
    }

    void writeStore(const QByteArray& body)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("Windows Registry Editor Version 5.00\n\n" + body);
    }
    QByteArray storeText() const
    {
        QFile f(path);
        // A file that cannot be opened reads as empty, so a store that was not created compares
        // equal to an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The message boxes shown since the last clearShown(), in order.
    std::vector<ShownPrompt> shown() const
    {
        std::vector<ShownPrompt> boxes;
        for (const platform::ui::PromptRecord& r : prompts.records()) boxes.push_back({r.text, r.style, r.title});
        return boxes;
    }
    void clearShown() { prompts.reset(); }

    // The standard failure box of the single-call operations.
    ShownPrompt failureBox(const QString& label, int code, const QString& title) const
    {
        // The code follows the label with nothing between them, so the label has to bring its own
        // spacing: "Error " and 5 end the text with "Error 5".
        return {reg.StdMsg_UnableToCompleteOp() + u'\t' + label + QString::number(code), platform::ui::Critical, title};
    }
    static ShownPrompt warning(const QString& text, const QString& title)
    {
        return {text, platform::ui::Exclamation, title};
    }
    static ShownPrompt noWritePermission()
    {
        return {QStringLiteral("You do not have permission to write to the registry. Please notify your Zefra "
                               "administrator"),
                platform::ui::OKOnly, QStringLiteral("Zefra")};
    }

    struct WriteCase {
        const char* operation;
        std::function<std::int32_t()> call;
    };
    // Each operation, where the registry may only be read, shows the permission message, ends the
    // program, answers 5 and leaves the file as it was.
    void expectEachEndsTheProgram(const std::vector<WriteCase>& cases)
    {
        platform::registry::setReadOnly(true);
        const QByteArray before = storeText();
        for (const WriteCase& c : cases) {
            SCOPED_TRACE(c.operation);
            clearShown();
            // Boxes, endings and the ended state start afresh for each case, so the checks below
            // demand exactly one box and one ending with code 0 from that operation alone.
            endings.clear();
            platform::ui::resetProgramEnded();
            EXPECT_EQ(c.call(), 5);
            EXPECT_EQ(shown(), std::vector{noWritePermission()});
            EXPECT_EQ(endings, std::vector{0});
        }
        EXPECT_EQ(storeText(), before);
        clearShown();
        endings.clear();
        platform::ui::resetProgramEnded();
    }

    QTemporaryDir dir;
    QString path;
    platform::ui::PromptRecorder prompts; // installed while the fixture lives
    std::vector<int> endings;
    zefra::CRegistry reg;
};

} // namespace registry_test
