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
#include "platform/ui/Prompts.h"
#include "platform/ui/Terminator.h"

// Readable failures for texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace registry_test {

struct ShownPrompt {
    QString text;
    int style = 0;
    QString title;
    bool operator==(const ShownPrompt&) const = default;
};

inline void PrintTo(const ShownPrompt& p, std::ostream* os)
{
    *os << "{\"" << p.text.toStdString() << "\", " << p.style << ", \"" << p.title.toStdString() << "\"}";
}

// Records every message box and answers from a queue (OK when it is empty).
class PromptQueue : public platform::ui::PromptHandler {
public:
    platform::ui::MsgResult messageBox(const QString& prompt, int style, const QString& title) override
    {
        shown.push_back(ShownPrompt{prompt, style, title});
        return answers.empty() ? platform::ui::OK : answers.front();
    }

    std::vector<ShownPrompt> shown;
    std::vector<platform::ui::MsgResult> answers;
};

// A registry file of its own, the prompts recorded and the end of the program observed.
class RegistryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("registry.reg"));
        platform::registry::setStorePath(path);
        platform::registry::setReadOnly(false);
        platform::ui::setPromptHandler(&prompts);
        platform::ui::setTerminator([this](int code) { endings.push_back(code); });
        platform::ui::resetProgramEnded();
        zefra::gbRegistry_Writable = false;
    }
    void TearDown() override
    {
        platform::ui::setPromptHandler(nullptr);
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
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The standard failure box of the single-call operations.
    ShownPrompt failureBox(const QString& label, int code, const QString& title) const
    {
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
            prompts.shown.clear();
            endings.clear();
            platform::ui::resetProgramEnded();
            EXPECT_EQ(c.call(), 5);
            EXPECT_EQ(prompts.shown, std::vector{noWritePermission()});
            EXPECT_EQ(endings, std::vector{0});
        }
        EXPECT_EQ(storeText(), before);
        prompts.shown.clear();
        endings.clear();
        platform::ui::resetProgramEnded();
    }

    QTemporaryDir dir;
    QString path;
    PromptQueue prompts;
    std::vector<int> endings;
    zefra::CRegistry reg;
};

} // namespace registry_test
