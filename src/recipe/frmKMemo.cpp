/*
 * A fixed-size modal dialog for one free-text comment. The opener passes the stored text to setVV,
 * which turns CR LF and lone CR into the line feeds the edit box uses, and reads it back through
 * VV, which turns each line feed into CR LF. The two buttons are handed to HideWithTag with "1"
 * and "0" for Tag. Title-bar close and Escape do nothing, so the dialog ends only through a
 * button.
 */
#include "recipe/frmKMemo.h"

#include "ui/common/Twips.h"
#include "ui/common/WindowSetup.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

using basSub::PxRect;

frmKMemo::frmKMemo(QWidget* parent) : QDialog(parent) {
    basSub::SetupDialog(this, QStringLiteral("frmKMemo"), QStringLiteral("献立コメント"),
                        QSize(basSub::Px(7050), basSub::Px(3795)),
                        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::MSWindowsFixedSizeDialogHint);
    Text1 = basSub::NewCtl<QPlainTextEdit>(this, "Text1", PxRect(120, 120, 5895, 3615));
    // No scroll bars are shown; the box keeps only its own frame, and the text can still be
    // scrolled with the caret.
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves the focus to the buttons instead of inserting a tab into the comment.
    Text1->setTabChangesFocus(true);
    cmdOk = basSub::NewButton(this, "cmdOk", QStringLiteral("決定"), PxRect(6120, 240, 855, 375));
    cmdCancel = basSub::NewButton(this, "cmdCancel", QStringLiteral("取消"), PxRect(6120, 780, 855, 375));
    basSub::HideWithTag(cmdOk, this, Tag, QStringLiteral("1"));
    basSub::HideWithTag(cmdCancel, this, Tag, QStringLiteral("0"));
    Text1->setFocus();
}

// Example: a box holding "a\nb" returns "a\r\nb", so a text given to setVV as "a\r\nb" comes back
// unchanged.
QString frmKMemo::VV() const {
    QString t = Text1->toPlainText();
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

void frmKMemo::setVV(const QString& text) {
    // The box keeps lines by "\n"; a lone CR of an older text is a break too.
    QString t = text;
    // CR LF has to be replaced before lone CR: the other order would turn each CR LF into two line
    // breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Text1->setPlainText(t);
}

void frmKMemo::closeEvent(QCloseEvent* e) {
    // Ignoring the event keeps the window open, so Tag is only ever set by one of the buttons.
    e->ignore();
}
