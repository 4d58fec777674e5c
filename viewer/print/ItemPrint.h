#pragma once

// The item viewer's print: the one item it shows, as a single page, from the
// texts and the picture the item viewer shows.

#include "platform/printing/PrintEngine.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace kv::viewer {

// What the item viewer shows, as it shows it (captions and texts after the
// viewer filled them).
struct ItemPrintData {
    QString companyName;     // lblCompName
    QString address;         // txtAddress, line breaks as stored
    QString telephone;       // lblTelephone
    QString fax;             // lblFax
    QString email;           // lblEmail
    QString internetAddress; // lblInternetAddress
    QString catalogueName;   // lblCatalogName
    QString categoryName;    // lblCategoryName
    QString itemName;        // lblItemName
    QString partNo;          // lblPartno
    QString price;           // lblPrice
    QString itemText;        // txtItemText
    QImage picture;          // the item viewer's picture; null prints none
    bool printBorder = false; // the open category's PrintBorder
};

// The box the picture is drawn in, in pixels at the resolution pictures are
// printed at: the size to decode the item viewer's picture at.
QSize ItemPrintPictureSize();

// Starts a document on `engine`, lays out the item's page and ends it.
void BuildItemPrint(print::PrintEngine &engine, const ItemPrintData &item);

} // namespace kv::viewer
