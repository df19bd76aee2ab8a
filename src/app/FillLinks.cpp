/*
 * Registers the program's windows into the shared WindowLinks table, one lambda per entry. Each
 * lambda builds its window with the given parent, passes the request through the window's setters,
 * and runs it modally with exec. The recipe and dish editors are held by unique_ptr so their state
 * can still be read after exec returns; what they leave is packed into the entry's return value.
 * Entries that return nothing read nothing back. The picture viewer also gets a print callback
 * that draws the picture onto one page.
 */
#include "app/FillLinks.h"

#include "app/frmMent.h"
#include "exchange/frmFTP.h"
#include "exchange/frmNetRecive.h"
#include "exchange/frmNetTrans.h"
#include "exchange/frmSikyou.h"
#include "masters/frmDishora.h"
#include "masters/frmPicZoom.h"
#include "masters/frmSelect.h"
#include "masters/frmSrcRef.h"
#include "print/PrintDoc.h"
#include "print/Printers.h"
#include "print/frmKPrev.h"
#include "print/frmKRPrev.h"
#include "print/frmPF.h"
#include "print/frmRPSetup.h"
#include "print/frmSagyou.h"
#include "print/frmZPrint.h"
#include "recipe/frmMain.h"
#include "reports/frmOrder.h"
#include "reports/frmSumXL.h"
#include "ui/common/MsgBox.h"
#include "ui/common/WindowLinks.h"

namespace basMain {

// Each assignment replaces any earlier entry of that name, so calling this again just installs the
// same lambdas once more.
void FillWindowLinks() {
    auto& l = WindowLinks::links();
    l.ment = [](QWidget* parent) {
        frmMent w(parent);
        w.exec();
    };
    // This entry does not show the window: it hands the caller an owned, unshown window whose
    // display and lifetime the caller controls.
    l.select = [] { return std::make_unique<frmSelect>(); };
    l.srcRef = [](QWidget* parent, int md, int id, const QString& name) {
        frmSrcRef w(parent);
        w.SetID(md, id, name);
        w.exec();
    };
    // The recipe editor's entry: an existing recipe by id, else a new one of
    // that day, kind and number; CurCode is read once it has hidden itself.
    l.recipe = [](QWidget* parent, const WindowLinks::RecipeRequest& r) {
        // The editor is destroyed when this lambda returns, so CurCode has to be taken before
        // that, after exec.
        auto w = std::make_unique<frmMain>(parent);
        // An id of -1 means a new recipe: the current code is still set to -1 first, and SetDef
        // then gives the editor its day, kind and number.
        if (r.id != -1) {
            w->setCurCode(r.id);
        } else {
            w->setCurCode(-1);
            w->SetDef(r.date, r.kind, r.number);
        }
        w->exec();
        return w->CurCode();
    };
    // The dish editor, driven in its callers' order; what it leaves is read
    // once it has hidden itself.
    l.dishEditor = [](QWidget* parent, const WindowLinks::Links::DishEditRequest& r) {
        auto w = std::make_unique<frmDishora>(parent);
        // Mode 2 loads a handed-over dish: SetMode with PersonWei comes first, then the print
        // string, code and flags, then every line, and UpdateListData only once all lines are in.
        if (r.mode == 2) {
            const DishHandOver& d = r.dish;
            w->SetMode(2, d.PersonWei);
            w->setPrnStr(d.PrnStr);
            w->setCurCode(r.curCode);
            w->setAWmode(d.AWmode);
            w->setShokuCnt(d.ShokuCnt);
            w->setKRV3(d.KRV3);
            for (const auto& line : d.Lines)
                w->SetListData(line.ZID, line.WEI, line.WEI2, line.TEKAZU);
            // Empty texts and zero Wpp or Np are not passed on, so the editor keeps its own values
            // for them.
            if (!d.MakeText.isEmpty()) w->setMakeText(d.MakeText);
            if (!d.DekiText.isEmpty()) w->setDekiText(d.DekiText);
            if (!d.KumiText.isEmpty()) w->setKumiText(d.KumiText);
            if (!d.AdvText.isEmpty()) w->setAdvText(d.AdvText);
            if (d.Wpp != 0) w->setWpp(d.Wpp);
            if (d.Np != 0) w->setNp(d.Np);
            if (!d.Shikomi.isEmpty()) w->setShikomi(d.Shikomi);
            if (!d.Toujitsu.isEmpty()) w->setToujitsu(d.Toujitsu);
            w->UpdateListData();
        } else {
            // When asked to, bunrui2 is set before bunrui.
            if (r.setBunrui) {
                w->setBunrui2(r.bunrui2);
                w->setBunrui(r.bunrui);
            }
            w->setCurCode(r.curCode);
            w->SetMode(r.mode, 0);
        }
        // Dmake runs in every mode, after all setters and before the dialog is shown.
        w->Dmake();
        w->exec();
        WindowLinks::Links::DishEditResult res;
        res.curCode = w->CurCode();
        res.adoptCnt = w->AdoptedCount();
        res.closeMode = w->CloseMode();
        // The dish is copied back only in mode 2 with a close mode of 1 or more; otherwise
        // res.dish stays default-constructed and callers get just the code, count and close mode.
        if (r.mode == 2 && res.closeMode >= 1) {
            DishHandOver& d = res.dish;
            d.CurCode = res.curCode;
            d.AWmode = w->AWmode();
            // Lines are read by index from 0 up to GetListCount() minus one, so an empty list
            // gives an empty Lines.
            for (int i = 0; i < w->GetListCount(); ++i) {
                DishEditLine line;
                w->GetListData(i, line.ZID, line.WEI, line.WEI2, line.TEKAZU);
                d.Lines.push_back(line);
            }
            d.MakeText = w->MakeText();
            d.DekiText = w->DekiText();
            d.KumiText = w->KumiText();
            d.AdvText = w->AdvText();
            d.Wpp = w->Wpp();
            d.Np = w->Np();
            d.Shikomi = w->Shikomi();
            d.Toujitsu = w->Toujitsu();
        }
        return res;
    };
    // The market-price download, created anew each time.
    l.marketPrices = [](QWidget* parent) {
        frmFTP w(parent);
        w.exec();
    };
    l.storeDownload = [](QWidget* parent) {
        frmNetRecive w(parent);
        w.exec();
    };
    l.headUpload = [](QWidget* parent, const QDate& firstDay) {
        frmNetTrans w(parent);
        w.Clear();
        // The upload range is one day: after Clear, both ends are firstDay.
        w.SetRange(firstDay, firstDay);
        w.exec();
    };
    l.marketPrice = [](QWidget* parent, int zid, const QString& name) {
        frmSikyou w(parent);
        w.SetID(zid, name);
        w.exec();
    };
    l.pamphlet = [](QWidget* parent, const QString& kindName, int kindId, const QDate& date) {
        frmPF w(parent);
        w.SetTitle(kindName, kindId);
        w.SetDate(date);
        w.exec();
    };
    l.summary = [](QWidget* parent, const QDate& date, int kindId, const QString& kindName) {
        frmSumXL w(parent);
        w.SetDate(date);
        w.SetType(kindId, kindName);
        w.exec();
    };
    l.order = [](QWidget* parent, const QDate& start, int mode, int kind) {
        frmOrder w(parent);
        w.SetDt(start, mode, kind);
        w.exec();
    };
    l.recipeSheet = [](QWidget* parent, int recipeId, const QVector<QPair<QString, int>>& dishes) {
        frmRPSetup w(parent);
        w.SetID(recipeId);
        // Dishes are added in the vector's order, each as its name and number.
        for (const auto& d : dishes)
            w.SetList(d.first, d.second);
        w.exec();
    };
    // The master-list chooser of the selection list's mode.
    l.masterPrint = [](QWidget* parent, int md) {
        frmZPrint w(parent);
        w.Mode(md);
        w.exec();
    };
    l.dishCard = [](QWidget* parent, int dishId, int nin, const QString& ppn, int nn, const QString& pstr) {
        // No window is built here; the request is forwarded to basPrint::ShowKPrev with the parent
        // as the last argument.
        basPrint::ShowKPrev(dishId, nin, ppn, nn, pstr, parent);
    };
    l.recipeDishCard = [](QWidget* parent, int dishId, int nin, const QString& ppn, int nn, const QString& pstr,
                          int servings, int pieces, bool count) {
        frmKRPrev w(parent);
        // Servings are set before SetID, which gets 0 as its third argument.
        w.SetSyoku(servings);
        w.SetID(dishId, nin, 0, ppn, nn, pstr, pieces, count);
        w.exec();
    };
    l.workSheet = [](QWidget* parent, int recipeId) {
        frmSagyou w(parent);
        w.SetID(recipeId);
        w.exec();
    };
    // The zoom viewer prints straight to the printer: one A4 landscape page,
    // the whole picture fitted and centred. A failing printer says so, as the
    // printer itself would have.
    l.picZoom = [](QWidget* parent, const QImage& picture, const QString& title) {
        frmPicZoom w(parent);
        w.setBMP(picture);
        w.setTitle(title);
        // The title is captured by value for use as the print job's name.
        w.printPicture = [title](QWidget* owner, const QImage& img) {
            Print::PrintDoc d;
            d.SetPaper(Print::PaperA4);
            d.SetOrientation(Print::Landscape);
            d.StartDoc();
            // The page size is taken after StartDoc, and the picture is drawn from the origin over
            // that full width and height.
            const QSize page = d.PageTwips();
            d.DrawPicture(img, 0, 0, page.width(), page.height(), 10);
            d.EndDoc();
            // Only a Failed result is reported to the user; any other result of PrintDocument
            // passes silently.
            if (Printers::PrintDocument(d, owner, title) == Printers::Result::Failed)
                Printers::ReportFailure(owner);
        };
        w.exec();
    };
}

} // namespace basMain
