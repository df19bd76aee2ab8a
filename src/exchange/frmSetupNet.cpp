#include "exchange/frmSetupNet.h"

#include "app/MiseNo.h"
#include "data/Db.h"
#include "data/Fields.h"
#include "data/Globals.h"
#include "data/RecipeKinds.h"
#include "ui/common/FormHelpers.h"
#include "ui/common/MsgBox.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {
int px(int twips) {
    return (twips + 7) / 15;
}

QLineEdit* labelledBox(QWidget* parent, const QString& name, const QString& label, int top) {
    auto* l = new QLabel(label, parent);
    l->setGeometry(px(240), px(top + 45), px(1215), px(255));
    auto* t = new QLineEdit(parent);
    t->setObjectName(name);
    t->setGeometry(px(1560), px(top), px(3615), px(330));
    return t;
}
} // namespace

frmSetupNet::frmSetupNet(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSetupNet"));
    setWindowTitle(QStringLiteral("ネットワーク設定"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
    f.setPointSizeF(11.25);
    setFont(f);
    setFixedSize(px(7020 - 90), px(5520));

    auto* fraHost = new QGroupBox(QStringLiteral("ホスト情報"), this);
    fraHost->setGeometry(px(120), px(180), px(5415), px(2355));
    txtHost = labelledBox(fraHost, QStringLiteral("txtHost"), QStringLiteral("アドレス"), 360);
    txtID = labelledBox(fraHost, QStringLiteral("txtID"), QStringLiteral("アカウント"), 720);
    txtPass = labelledBox(fraHost, QStringLiteral("txtPass"), QStringLiteral("パスワード"), 1080);
    txtPass->setEchoMode(QLineEdit::Password);
    chkPassive = new QCheckBox(QStringLiteral("Passiveモードを使う"), fraHost);
    chkPassive->setObjectName(QStringLiteral("chkPassive"));
    chkPassive->setGeometry(px(1560), px(1500), px(2715), px(285));
    lblMpl = new QLabel(QStringLiteral("価格乗数"), fraHost);
    lblMpl->setObjectName(QStringLiteral("lblMpl"));
    lblMpl->setGeometry(px(240), px(1905), px(1215), px(255));
    txtMpl = new QLineEdit(fraHost);
    txtMpl->setObjectName(QStringLiteral("txtMpl"));
    txtMpl->setAlignment(Qt::AlignCenter);
    txtMpl->setGeometry(px(1560), px(1860), px(1155), px(330));

    fraTest = new QGroupBox(QStringLiteral("テスト用ホスト情報"), this);
    fraTest->setObjectName(QStringLiteral("fraTest"));
    fraTest->setGeometry(px(60), px(2760), px(5415), px(1515));
    txtTHost = labelledBox(fraTest, QStringLiteral("txtTHost"), QStringLiteral("アドレス"), 300);
    txtTID = labelledBox(fraTest, QStringLiteral("txtTID"), QStringLiteral("アカウント"), 660);
    txtTPass = labelledBox(fraTest, QStringLiteral("txtTPass"), QStringLiteral("パスワード"), 1020);
    txtTPass->setEchoMode(QLineEdit::Password);
    fraTest->hide();

    fraRename = new QGroupBox(QStringLiteral("レシピ種類変換設定"), this);
    fraRename->setObjectName(QStringLiteral("fraRename"));
    fraRename->setGeometry(px(60), px(2640), px(6615), px(2715));
    fraRename->hide();
    VSFlexGrid1 = new QTableWidget(kRows, 3, fraRename);
    VSFlexGrid1->setObjectName(QStringLiteral("VSFlexGrid1"));
    VSFlexGrid1->setGeometry(px(360), px(360), px(4815), px(2175));
    VSFlexGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("変換後の名前"), QStringLiteral("ロゴ"), QStringLiteral("略称")});
    VSFlexGrid1->setColumnWidth(ColName, px(3405));
    VSFlexGrid1->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    VSFlexGrid1->setColumnWidth(ColName2, px(1080));
    VSFlexGrid1->setColumnHidden(ColLogo, true);
    VSFlexGrid1->verticalHeader()->setFixedWidth(px(525));
    VSFlexGrid1->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    VSFlexGrid1->verticalHeader()->setDefaultSectionSize(px(240) + 4);
    VSFlexGrid1->horizontalHeader()->setHighlightSections(false);
    cmdLogo = new QPushButton(QStringLiteral("ロゴ設定"), fraRename);
    cmdLogo->setObjectName(QStringLiteral("cmdLogo"));
    cmdLogo->setGeometry(px(5340), px(360), px(1095), px(375));

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(px(5640), px(300), px(1215), px(375));
    CancelButton = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(px(5640), px(840), px(1215), px(375));
    for (QPushButton* b : {OKButton, CancelButton, cmdLogo})
        b->setAutoDefault(false);
    // The store number can be set here, beside its label.
    lblMiseNo = new QLabel(QStringLiteral("No.: "), this);
    lblMiseNo->setObjectName(QStringLiteral("lblMiseNo"));
    lblMiseNo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblMiseNo->setGeometry(px(5640), px(2040), px(495), px(315));
    txtMiseNo = new QLineEdit(this);
    txtMiseNo->setObjectName(QStringLiteral("txtMiseNo"));
    txtMiseNo->setAlignment(Qt::AlignCenter);
    txtMiseNo->setValidator(new QIntValidator(0, 99999, txtMiseNo));
    txtMiseNo->setGeometry(px(6150), px(2040), px(705), px(315));

    connect(OKButton, &QPushButton::clicked, this, &frmSetupNet::onOk);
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
    txtMpl->setText(QString::number(gPriceMpl));
    chkPassive->setChecked(gPassiveMode != 0);
    txtTHost->setText(gTestHost);
    txtTID->setText(gTestID);
    txtTPass->setText(gTestPass);
    txtMiseNo->setText(QString::number(gMiseNo));
}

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
    gPriceMpl = static_cast<float>(basSub::Val(txtMpl->text()));
    gPassiveMode = chkPassive->isChecked() ? -1 : 0;
    gTestHost = txtTHost->text();
    gTestID = txtTID->text();
    gTestPass = txtTPass->text();
    const int mise = txtMiseNo->text().toInt();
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
    QFileDialog dlg(this, QStringLiteral("ロゴファイル選択"));
    dlg.setObjectName(QStringLiteral("LEADDlg1"));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    const QString preset = cell(row, ColLogo);
    if (!preset.isEmpty()) dlg.selectFile(preset);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    setCell(row, ColLogo, dlg.selectedFiles().first());
}
