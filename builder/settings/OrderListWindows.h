#pragma once

// How the catalogue order-form dialog (frmCatalogOrderForm) opens the
// windows of this folder that keep a catalogue's order-form lists: the
// label editor, the payment and shipping choices and the order-form
// preview. Each works on the catalogue gCatalogCode and returns when its
// window has closed; each does nothing while no database is open. The label
// editor and the choice lists select the positions the state remembers
// (Remembered::orderListPositions).

#include "builder/settings/OrderLists.h"

#include <QString>

#include <functional>

class QWidget;

namespace kv {

struct OpenCatalogue;
struct Remembered;
struct Selection;

// The label editor; isWeb: the web order page's captions ("Edit Web Order
// Form Extra Labeling"), else the order form's ("Edit Order Form Labeling").
void ShowCustomLabels(OpenCatalogue &catalogue, const Selection &selection, Remembered &remembered, QWidget *owner,
                      bool isWeb);

// The choice list; isShip: the shipping methods ("Ship via Choices"), else
// the payment methods ("Payment Method Choices").
void ShowShipPayment(OpenCatalogue &catalogue, const Selection &selection, Remembered &remembered, QWidget *owner,
                     bool isShip);

// What the preview takes from the order-form dialog beneath it: the title
// as it is being typed (unsaved edits included), and the read-only views of
// the catalogue's company details, order e-mail and terms, each shown
// modally over the preview (a view left empty disables its button).
struct OrderFormPreview {
    QString title;
    std::function<void(QWidget *parent)> companyInfo;
    std::function<void(QWidget *parent)> email;
    std::function<void(QWidget *parent)> terms;
};
void ShowTestOrderForm(const OpenCatalogue &catalogue, const Selection &selection, QWidget *owner,
                       const OrderFormPreview &preview);

// What the preview's buttons show for catalogue `code`: its company details,
// order e-mail and terms in the read-only views the viewer's order form
// shows, the company details in the catalogue mode like the company dialog.
OrderFormPreview OrderFormPreviewOf(OpenCatalogue &catalogue, const Selection &selection, Remembered &remembered,
                                    int code, const QString &title);

// The read-only company details (windows/orderform's CompanyDetailsView) of
// the company defaults when isDefault, else of gCatalogCode, opened as the
// company dialog opens: the mode is kept as the last opening's and, for a
// catalogue, rsCatalog is put on its row.
void ShowCompanyDetailsReadOnly(QWidget *parent, OpenCatalogue &catalogue, const Selection &selection,
                                Remembered &remembered, bool isDefault);
// The same in the mode of the company dialog's last opening (a catalogue's
// at program start).
void ShowCompanyDetailsReadOnly(QWidget *parent, OpenCatalogue &catalogue, const Selection &selection,
                                Remembered &remembered);

} // namespace kv
