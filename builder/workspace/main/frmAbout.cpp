/*
 * A fixed-size About dialog: the logo read from the resource folder beside a version label, with
 * an OK button that accepts the dialog. The outer layout's fixed-size constraint holds the dialog
 * at the size of its contents, so the user cannot resize it.
 */
#include "builder/workspace/main/frmAbout.h"

#include "platform/AppPaths.h"
#include "platform/widgets/PlainText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

frmAbout::frmAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About "));
    // Clears the title bar's context-help button, leaving all other window flags as they were.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    Image1 = kv::PlainLabel();
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap(kv::AppPaths::resourcePath(QStringLiteral("kestovar-logo.png"))));
    Label1 = kv::PlainLabel(QStringLiteral("Cobaltine Version 1.0"));
    Label1->setObjectName(QStringLiteral("Label1"));
    cmdOK = new QPushButton(QStringLiteral("&OK"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // As the default button, OK is pressed by Enter as well as by a click.
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);

    auto *top = new QHBoxLayout;
    top->addWidget(Image1);
    top->addWidget(Label1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void frmAbout::cmdOK_Click()
{
    accept();
}
