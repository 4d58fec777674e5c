/*
 * Checks the command-state rules. A tree key decides which of the catalogue, category, item,
 * cut-and-copy and paste groups are on; setCat, setCtg and setItm each change one group; every
 * menu entry or toolbar button name belongs to one group; and a command is enabled only when its
 * group is on and it has a handler. The last two tests go through BuilderState, where the explorer
 * link holds the states and calls its one listener each time they are set, and every BuilderState
 * keeps states of its own.
 */
#include "builder/state/BuilderState.h"
#include "builder/state/CommandStates.h"

#include <QTest>

using kv::CommandGroup;
using kv::CommandStates;

// Registering both types lets them be columns of the data-driven rows.
Q_DECLARE_METATYPE(CommandStates)
Q_DECLARE_METATYPE(CommandGroup)

namespace {
// The arguments follow the field order of CommandStates: catalogue, category, item, cut-and-copy,
// paste.
CommandStates states(bool cat, bool ctg, bool itm, bool cutCopy, bool paste)
{
    return {cat, ctg, itm, cutCopy, paste};
}
} // namespace

class TestCommandStates : public QObject
{
    Q_OBJECT

private slots:
    void forKey_data()
    {
        QTest::addColumn<CommandStates>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("clipboardFull");
        QTest::addColumn<CommandStates>("after");

        // The before states differ between rows, yet each key gives the same result from any of
        // them; only the clipboard decides paste.
        const CommandStates allOn = states(true, true, true, true, true);
        const CommandStates allOff;
        // Keys are quoted with a Cat, Ctg or Itm prefix. A catalogue turns on its group alone, a
        // category adds its own group and cut and copy, an item turns all groups on.
        QTest::newRow("catalogue") << allOn << "'Cat-3'" << false << states(true, false, false, false, false);
        QTest::newRow("catalogue, clipboard full: paste without cut and copy")
            << allOff << "'Cat-3'" << true << states(true, false, false, false, true);
        QTest::newRow("category") << allOff << "'Ctg-12'" << false << states(true, true, false, true, false);
        QTest::newRow("category after item: item group off, cut and copy on")
            << states(true, true, true, true, false) << "'Ctg-12'" << false << states(true, true, false, true, false);
        QTest::newRow("item") << allOff << "'Itm-1045'" << true << states(true, true, true, true, true);
        QTest::newRow("other key: all off, paste follows the clipboard")
            << allOn << "'Xyz-1'" << true << states(false, false, false, false, true);
        // An empty key or a lower-case prefix counts as no key, so every group goes off, and paste
        // goes off too with an empty clipboard.
        QTest::newRow("empty key") << allOn << "" << false << allOff;
        QTest::newRow("lower-case prefix is no key") << allOn << "'cat-3'" << false << allOff;
    }
    void forKey()
    {
        QFETCH(CommandStates, before);
        QFETCH(QString, key);
        QFETCH(bool, clipboardFull);
        QFETCH(CommandStates, after);
        QCOMPARE(kv::commands::forKey(before, key, clipboardFull), after);
    }

    void setProcedures()
    {
        // The second argument switches the procedure's group and the third sets paste. setCat(on,
        // true, false) keeps catalogue on but turns cut and copy off, setCtg(on, false, true)
        // turns category and cut and copy off and paste on, and setItm from all off turns item and
        // cut and copy on.
        const CommandStates on = states(true, true, true, true, false);
        QCOMPARE(kv::commands::setCat(on, true, false), states(true, true, true, false, false));
        QCOMPARE(kv::commands::setCtg(on, false, true), states(true, false, true, false, true));
        QCOMPARE(kv::commands::setItm(CommandStates{}, true, false), states(false, false, true, true, false));
    }

    void groupOf_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<CommandGroup>("group");
        // The name serves both as the row's tag and as the value looked up.
        const auto row = [](const char *name, CommandGroup g) { QTest::newRow(name) << QString::fromLatin1(name) << g; };
        // Menu names and toolbar keys for the same command fall into the same group, for example
        // mnuEdit_Catalog and ECat.
        for (const char *n : {"mnuEdit_Catalog", "mnuEdit_CatalogOrderForm", "mnuFile_Build_CDROM",
                              "mnuFile_Build_Computer", "mnuFile_Build_Diskette", "mnuFile_Build_HTML",
                              "mnuCategoryWizard", "mnuPopEditCatalog", "ECat", "ECatForm"})
            row(n, CommandGroup::Catalog);
        for (const char *n : {"mnuFile_Import", "mnuFileExport", "mnuEdit_Category", "mnuEdit_CategorySettings",
                              "mnuView_SlideShow", "mnuItemWizard", "mnuEdit_Insert", "mnuPopEditCategory", "ECtg",
                              "ECtgSet", "Slide", "NItm"})
            row(n, CommandGroup::Category);
        for (const char *n : {"mnuEdit_Item", "mnuEdit_Image", "mnuView_ImageInfo", "mnuPopEditItem",
                              "mnuPopEditImage", "EItm", "EImg"})
            row(n, CommandGroup::Item);
        for (const char *n : {"mnuEdit_Cut", "mnuEdit_Copy", "mnuPopCut", "mnuPopCopy", "Cut", "Copy"})
            row(n, CommandGroup::CutCopy);
        for (const char *n : {"mnuEdit_Paste", "mnuPopPaste", "Paste"})
            row(n, CommandGroup::Paste);
        // Always holds the commands that need no selection, though they still need a handler to be
        // enabled.
        for (const char *n : {"NCat", "NCtg", "Delete", "AImg", "CatDis", "HTML", "Viewer", "Find", "Help",
                              "mnuFile_NewCatalog", "mnuEdit_Delete", "mnuHelp_About", "mnuInternetHTMLWizard"})
            row(n, CommandGroup::Always);
    }
    void groupOf()
    {
        QFETCH(QString, name);
        QFETCH(CommandGroup, group);
        QCOMPARE(kv::commands::groupOf(name), group);
    }

    void enabledNeedsHandlerAndGroup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hasHandler");
        QTest::addColumn<bool>("enabled");
        // States of a selected catalogue with an empty clipboard.
        QTest::newRow("catalogue command with handler") << "mnuEdit_Catalog" << true << true;
        QTest::newRow("catalogue command without handler") << "mnuEdit_Catalog" << false << false;
        // A command in the Always group without a handler stays off.
        QTest::newRow("always-on command without handler") << "mnuFile_NewCatalog" << false << false;
        QTest::newRow("always-on toolbar button with handler") << "CatDis" << true << true;
        QTest::newRow("item command off") << "mnuEdit_Item" << true << false;
        QTest::newRow("paste off") << "Paste" << true << false;
    }
    void enabledNeedsHandlerAndGroup()
    {
        QFETCH(QString, name);
        QFETCH(bool, hasHandler);
        QFETCH(bool, enabled);
        const CommandStates catalogue = kv::commands::forKey({}, QStringLiteral("'Cat-1'"), false);
        QCOMPARE(kv::commands::isEnabled(catalogue, name, hasHandler), enabled);
    }

    void currentStatesFollowClipboardAndNotify()
    {
        kv::BuilderState state;
        int calls = 0;
        CommandStates seen;
        state.explorerLink.commandStates.setListener([&](const CommandStates &s) {
            ++calls;
            seen = s;
        });
        // Each of the three Set calls notifies once; with an empty clipboard they leave all groups
        // off, the default states.
        kv::SetCatCommands(state.explorerLink, state.clipboard, false);
        kv::SetCtgCommands(state.explorerLink, state.clipboard, false);
        kv::SetItmCommands(state.explorerLink, state.clipboard, false);
        QCOMPARE(seen, CommandStates{});
        // With gClipOp set to CopyItm the clipboard counts as full, so paste comes on with the
        // item key's states.
        state.clipboard.gClipOp = QStringLiteral("CopyItm");
        // With true, GetCodeFromKey sets the key's states as well as returning the number after
        // the prefix, here 1045 from 'Itm-1045'.
        QCOMPARE(kv::GetCodeFromKey(state.explorerLink, state.clipboard, QStringLiteral("'Itm-1045'"), true), 1045);
        QCOMPARE(seen, states(true, true, true, true, true));
        // With false, only the code 3 is returned, and there is no fourth Set call.
        QCOMPARE(kv::GetCodeFromKey(state.explorerLink, state.clipboard, QStringLiteral("'Cat-3'"), false), 3);
        QCOMPARE(calls, 4); // reading a code alone leaves the states
        // The stored states equal the ones last handed to the listener.
        QCOMPARE(state.explorerLink.commandStates.states(), seen);
    }

    void eachStateKeepsItsOwnStates()
    {
        // Two BuilderStates share no command states: setting the first neither changes the second
        // nor calls its listener.
        kv::BuilderState first;
        kv::BuilderState second;
        int secondCalls = 0;
        second.explorerLink.commandStates.setListener([&](const CommandStates &) { ++secondCalls; });
        kv::GetCodeFromKey(first.explorerLink, first.clipboard, QStringLiteral("'Ctg-4'"), true);
        QCOMPARE(first.explorerLink.commandStates.states(), states(true, true, false, true, false));
        QCOMPARE(second.explorerLink.commandStates.states(), CommandStates{});
        QCOMPARE(secondCalls, 0);
    }
};

QTEST_GUILESS_MAIN(TestCommandStates)
#include "tst_commandstates.moc"
