#pragma once
// The paged selection list of the masters: ingredients, dishes or suppliers,
// one class at a time, thirty to a page. Picking use hands the chosen ID back
// through SelID; maintenance use serves as the master's maintenance screen.
// The same window carries the master's commands (new, edit, copy, delete,
// reorder, print, where-used search, market prices). It only hides itself;
// its opener reads SelID and deletes it.
#include "masters/SelectList.h"
#include "ui/common/WindowLinks.h"

#include <QDialog>
#include <QVector>
#include <functional>

class QCheckBox;
class QFontMetrics;
class QComboBox;
class QLabel;
class QPushButton;
class ClickLabel;

class frmSelect : public QDialog, public WindowLinks::SelectWindow {
    Q_OBJECT
  public:
    explicit frmSelect(QWidget* parent = nullptr);
    ~frmSelect() override;

    void SetMode(int md, int md2) override;
    void SetBun(int bb) override;
    void setSelID(int id) override;
    int SelID() const override;
    int exec() override { return QDialog::exec(); }

    // The list, page and selection behind the places.
    SelectList& list() { return list_; }
    // Loads the list of the chosen entry of the class box.
    void LoadList();
    // Shows the current page in the thirty places.
    void ShowPage();

    // The ingredient and supplier editors: (parent, class of a new item or
    // -1 to leave it, ID to edit or -1 for new) -> the editor's CurCode.
    // Default to frmZairyou and frmSiire; tests replace them.
    using EditorHook = std::function<int(QWidget* parent, int bunrui, int curCode)>;
    EditorHook zairyouEditor;
    EditorHook siireEditor;

    QLabel* lblBun2 = nullptr;
    QComboBox* comboKind2 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* comboKind = nullptr;
    QCheckBox* chkDispDel = nullptr;
    QLabel* lblWork = nullptr;
    QVector<ClickLabel*> lblName;
    QVector<QLabel*> lblNetm;
    QLabel* lblPage = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* cmdPrev = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdUp = nullptr;
    QPushButton* cmdDown = nullptr;
    QLabel* lblOdr = nullptr;
    QPushButton* cmdShikyou = nullptr;
    QPushButton* cmdSrcRef = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdCopy = nullptr;
    QPushButton* cmdNew = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDel = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Text of the class box's pseudo entry.
    static QString DeletedEntryText();
    // A slot's text cut to width with "…"; an ingredient keeps its
    // " [supplier]" whole.
    static QString SlotText(const QFontMetrics& fm, const QString& text, int width, bool keepSupplier);

  public slots:
    void reject() override;

  protected:
    void done(int r) override;

  private:
    void layoutPlaces();
    void onGroupChosen();
    void onKindChosen();
    // Runs prepare (when given), loads the list and shows its first page with
    // nothing selected; a database error empties the list and is shown.
    void ReloadFirstPage(const std::function<void()>& prepare = {});
    // Runs a change of the masters (a failure is shown), then reloads the
    // list, selecting selectId when given, and shows the page either way.
    void ChangeAndReload(const std::function<void()>& change, int selectId = -1);
    void onDispDel(bool on);
    void appendDeletedEntry();
    bool isDeletedEntry(int index) const;
    void placeClicked(int p);
    void placeDoubleClicked(int p);

    void cmdOkClick();
    void cmdNewClick();
    void editPlace(int p);
    void cmdCopyClick();
    void cmdDelClick();
    void moveItem(bool up);
    void cmdPrintClick();
    void cmdSrcRefClick();
    void cmdShikyouClick();
    void showDbError(const QString& text);
    void applyLinkStates();

    SelectList list_;
    int md_ = -1;
    int md2_ = 0;
    bool dispDel_ = false;
    // Fillers of the boxes run with the reactions held; each filler then runs
    // the reaction of the choice it made, once.
    int filling_ = 0;
};
