#include "ui/common/IniSave.h"

#include "data/Codec.h"
#include "data/IniFile.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/MsgBox.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QValidator>

namespace basSub {

namespace {

// The characters of the text that CP932 cannot hold, each once.
QString unwritable(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString c = text.mid(i, n);
        if (!Codec::canEncodeCp932(c) && !out.contains(c)) out += c;
        i += n;
    }
    return out;
}

// Refuses an edit that would put such a character into the box: the box
// undoes it, and the message follows once the edit is over.
class IniText : public QValidator {
  public:
    IniText(QLineEdit* box, const QString& caption) : QValidator(box), box_(box), caption_(caption) {}

    State validate(QString& text, int& pos) const override {
        DropHalfChars(text, pos);
        const QString bad = unwritable(text);
        if (bad.isEmpty()) return Acceptable;
        const QString msg =
            QStringLiteral("%1に「%2」は入力できません。\n設定ファイルに保存できない文字です。")
                .arg(caption_, bad);
        QPointer<QLineEdit> box = box_;
        QTimer::singleShot(0, box_, [box, msg] {
            MsgBox::show(msg, QStringLiteral("入力エラー"), QMessageBox::Ok, QMessageBox::Warning,
                         box ? box->window() : nullptr);
        });
        return Invalid;
    }

  private:
    QLineEdit* box_;
    QString caption_;
};

} // namespace

bool WriteIni() {
    QString error;
    if (basMain::WriteIni(&error)) return true;
    MsgBox::error(error);
    return false;
}

void SetIniBox(QLineEdit* box, const QString& caption) {
    box->setValidator(new IniText(box, caption));
    SetMaxLen(box, basMain::kIniTextMax);
}

} // namespace basSub
