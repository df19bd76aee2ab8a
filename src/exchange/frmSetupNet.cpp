#include "exchange/frmSetupNet.h"

#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/IniFile.h"
#include "data/MiseNo.h"
#include "data/RecipeKinds.h"
#include "data/Schema.h"
#include "ui/common/FileDialog.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/IniSave.h"
#include "ui/common/MsgBox.h"
#include "ui/common/Twips.h"
#include "ui/common/WindowSetup.h"
#include "ui/common/clsEtext.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <charconv>
#include <cmath>

namespace {
using basSub::NewButton;
using basSub::NewCtl;
using basSub::Px;
using basSub::PxRect;

// The shortest text that reads back as the same single-precision number.
QString floatText(float f) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, f);
    return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
}

// Addresses and accounts go to the settings file; passwords to the user's
// secret store, which holds any character.
enum class Kept { InIni, Secret };

// A typed multiplier, read whole within its range.
std::optional<float> typedMpl(const QString& t, QString* why) {
    const std::optional<double> v = basSub::ReadEntry(t, 0, frmSetupNet::kMplMax, why);
    if (!v) return std::nullopt;
    return static_cast<float>(*v);
}

QLineEdit* labelledBox(QWidget* parent, const char* name, const QString& label, int top, Kept kept) {
    auto* l = new QLabel(label, parent);
    l->setGeometry(PxRect(240, top + 45, 1215, 255));
    auto* box = NewCtl<QLineEdit>(parent, name, PxRect(1560, top, 3615, 330));
    if (kept == Kept::Secret)
        basSub::SetMaxLen(box, basMain::kIniTextMax);
    else
        basSub::SetIniBox(box, label);
    return box;
}
} // namespace

frmSetupNet::frmSetupNet(QWidget* parent) : QDialog(parent) {
    basSub::SetupDialog(this, QStringLiteral("frmSetupNet"), QStringLiteral("ネットワーク設定"),
                        QSize(Px(7020 - 90), Px(5520)),
                        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto* fraHost = new QGroupBox(QStringLiteral("ホスト情報"), this);
    fraHost->setGeometry(PxRect(120, 180, 5415, 2355));
    txtHost = labelledBox(fraHost, "txtHost", QStringLiteral("アドレス"), 360, Kept::InIni);
    txtID = labelledBox(fraHost, "txtID", QStringLiteral("アカウント"), 720, Kept::InIni);
    txtPass = labelledBox(fraHost, "txtPass", QStringLiteral("パスワード"), 1080, Kept::Secret);
    txtPass->setEchoMode(QLineEdit::Password);
    chkPassive = NewCtl<QCheckBox>(fraHost, "chkPassive", PxRect(1560, 1500, 2715, 285),
                                   QStringLiteral("Passiveモードを使う"));
    lblMpl = NewCtl<QLabel>(fraHost, "lblMpl", PxRect(240, 1905, 1215, 255), QStringLiteral("価格乗数"));
    txtMpl = NewCtl<QLineEdit>(fraHost, "txtMpl", PxRect(1560, 1860, 1155, 330));
    txtMpl->setAlignment(Qt::AlignCenter);

    fraTest = NewCtl<QGroupBox>(this, "fraTest", PxRect(60, 2760, 5415, 1515),
                                QStringLiteral("テスト用ホスト情報"));
    txtTHost = labelledBox(fraTest, "txtTHost", QStringLiteral("アドレス"), 300, Kept::InIni);
    txtTID = labelledBox(fraTest, "txtTID", QStringLiteral("アカウント"), 660, Kept::InIni);
    txtTPass = labelledBox(fraTest, "txtTPass", QStringLiteral("パスワード"), 1020, Kept::Secret);
    txtTPass->setEchoMode(QLineEdit::Password);
    fraTest->hide();

    fraRename = NewCtl<QGroupBox>(this, "fraRename", PxRect(60, 2640, 6615, 2715),
                                  QStringLiteral("レシピ種類変換設定"));
    fraRename->hide();
    VSFlexGrid1 = NewCtl<QTableWidget>(fraRename, "VSFlexGrid1", PxRect(360, 360, 4815, 2175), kRows, 3);
    VSFlexGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("変換後の名前"), QStringLiteral("ロゴ"), QStringLiteral("略称")});
    VSFlexGrid1->setColumnWidth(ColName, Px(3405));
    VSFlexGrid1->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    VSFlexGrid1->setColumnWidth(ColName2, Px(1080));
    VSFlexGrid1->setColumnHidden(ColLogo, true);
    VSFlexGrid1->verticalHeader()->setFixedWidth(Px(525));
    VSFlexGrid1->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    VSFlexGrid1->verticalHeader()->setDefaultSectionSize(Px(240) + 4);
    VSFlexGrid1->horizontalHeader()->setHighlightSections(false);
    cmdLogo = NewButton(fraRename, "cmdLogo", QStringLiteral("ロゴ設定"), PxRect(5340, 360, 1095, 375));

    OKButton = NewButton(this, "OKButton", QStringLiteral("OK"), PxRect(5640, 300, 1215, 375));
    CancelButton = NewButton(this, "CancelButton", QStringLiteral("ｷｬﾝｾﾙ"), PxRect(5640, 840, 1215, 375));
    // The store number can be set here, beside its label.
    lblMiseNo = NewCtl<QLabel>(this, "lblMiseNo", PxRect(5640, 2040, 495, 315), QStringLiteral("No.: "));
    lblMiseNo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtMiseNo = NewCtl<QLineEdit>(this, "txtMiseNo", PxRect(6150, 2040, 705, 315));
    txtMiseNo->setAlignment(Qt::AlignCenter);

    // Both numbers are read whole (full-width digits and grouping commas
    // taken) and refused with their range, never by their leading digits.
    // The multiplier is checked only once its text was changed, so that an
    // untouched value goes back exactly as the settings file gave it.
    texts_ = std::make_unique<clsExtTexts>();
    texts_->Add(txtMpl, 0)->Checker = [](const QString& t) {
        QString why;
        if (t != floatText(gPriceMpl)) typedMpl(t, &why);
        return why;
    };
    // A store number set outside the box's range in store.ini stays as it is
    // until the user changes it.
    texts_->Add(txtMiseNo, 2, Money::fromInt(0), Money::fromInt(kMiseNoMax))->Checker = [](const QString& t) {
        return t == QString::number(gMiseNo)
                   ? QString()
                   : Etext::Refusal(2, t, Money::fromInt(0), Money::fromInt(kMiseNoMax));
    };

    connect(OKButton, &QPushButton::clicked, this, &frmSetupNet::onOk);
    // ｷｬﾝｾﾙ keeps nothing, so a number it leaves behind is not checked.
    Etext::SetCausesValidation(CancelButton, false);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdLogo, &QPushButton::clicked, this, &frmSetupNet::onLogo);
    connect(VSFlexGrid1, &QTableWidget::currentCellChanged, this, [this] { basSub::SetIme(VSFlexGrid1, 1); });

    // Load.
    QStringList numbers;
    for (int r = 1; r <= kRows; ++r)
        numbers << QString::number(r);
    VSFlexGrid1->setVerticalHeaderLabels(numbers);
    fraRename->show();
    lblMpl->hide();
    txtMpl->hide();
    LoadRnmchg();
    txtHost->setText(gNetHost);
    txtID->setText(gNetID);
    txtPass->setText(gNetPass);
    txtMpl->setText(floatText(gPriceMpl));
    chkPassive->setChecked(gPassiveMode != 0);
    txtTHost->setText(gTestHost);
    txtTID->setText(gTestID);
    txtTPass->setText(gTestPass);
    txtMiseNo->setText(QString::number(gMiseNo));
}

frmSetupNet::~frmSetupNet() = default;

QString frmSetupNet::cell(int row, int col) const {
    const QTableWidgetItem* it = VSFlexGrid1->item(row, col);
    return it ? it->text() : QString();
}

void frmSetupNet::setCell(int row, int col, const QString& text) {
    QTableWidgetItem* it = VSFlexGrid1->item(row, col);
    if (!it) VSFlexGrid1->setItem(row, col, it = new QTableWidgetItem);
    it->setText(text);
}

void frmSetupNet::LoadRnmchg() {
    QVector<QString> names, names2, logos;
    basFile::GetRnmchg(names, names2, logos);
    for (int i = 0; i < names.size() && i < kRows; ++i) {
        setCell(i, ColName, names[i]);
        setCell(i, ColLogo, logos.value(i));
        setCell(i, ColName2, names2.value(i));
    }
}

void frmSetupNet::onOk() {
    // A refused number keeps the window open with nothing stored.
    if (!texts_->CheckAll()) return;
    QVector<QString> names, names2, logos;
    for (int r = 0; r < kRows; ++r) {
        names << cell(r, ColName);
        names2 << cell(r, ColName2);
        logos << cell(r, ColLogo);
    }
    // The table first: when it cannot be stored nothing changes and the
    // window stays open.
    try {
        basFile::SetRnmchg(names, names2, logos);
    } catch (const DbError& e) {
        MsgBox::show(e.message(), QStringLiteral("入力エラー"), QMessageBox::Ok, QMessageBox::Critical, this);
        return;
    }
    gNetHost = txtHost->text();
    gNetID = txtID->text();
    gNetPass = txtPass->text();
    // The multiplier is read back only when its text was changed, so an
    // untouched OK keeps the exact value.
    if (txtMpl->text() != floatText(gPriceMpl))
        gPriceMpl = typedMpl(txtMpl->text(), nullptr).value_or(gPriceMpl);
    gPassiveMode = chkPassive->isChecked() ? -1 : 0;
    gTestHost = txtTHost->text();
    gTestID = txtTID->text();
    gTestPass = txtTPass->text();
    // Checked above: the number shown, a whole number in range, or empty for 0.
    const int mise = static_cast<int>(
        std::nearbyint(basSub::ReadEntry(txtMiseNo->text(), 0, kMiseNoMax, nullptr).value_or(gMiseNo)));
    if (mise != gMiseNo) {
        const int old = gMiseNo;
        gMiseNo = mise;
        if (!basMain::SaveMiseNo()) {
            gMiseNo = old;
            MsgBox::error(QStringLiteral("店舗番号を保存できませんでした。"), QStringLiteral("エラー"), this);
        } else {
            basMain::SetTransFile();
        }
    }
    accept();
}

void frmSetupNet::onLogo() {
    const int row = VSFlexGrid1->currentRow();
    if (row < 0) return;
    QString logo = cell(row, ColLogo);
    if (FileDialog::pickLogo(
            this, Schema::table(QStringLiteral("RNMCHG"))->col(QStringLiteral("LOGO"))->width, logo))
        setCell(row, ColLogo, logo);
}
