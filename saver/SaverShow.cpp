/*
 * Builds the saver's show. When ChooseSaverDatabase finds no file, the slide window gets an empty
 * source and a banner naming the settings' database file. Otherwise the database is opened, and
 * the window shows it with the saver look at the settings' interval.
 */
#include "saver/SaverShow.h"

#include "windows/slideshow/SlideShowLook.h"

#include <QDir>
#include <QFileInfo>

namespace kv::saver {

Result<std::unique_ptr<SaverShow>> OpenSaverShow(const LoadedSaverSettings &loaded, const QString &catalogueFolder,
                                                 const Drives &drives)
{
    auto show = std::make_unique<SaverShow>();
    const auto file = ChooseSaverDatabase(loaded, catalogueFolder, drives);
    if (!file) {
        const QString named = SaverDatabaseFile(
            QDir(loaded.folder).filePath(QLatin1StringView(kSaverSettingsFileName)), loaded.settings);
        show->window = std::make_unique<frmSlideShow>(SlideShowSource{}, show->selCategory,
                                                      SlideShowLook::saverBanner(QDir::toNativeSeparators(named)));
        return show;
    }
    auto opened = OpenSaverDatabase(*file);
    // A file that fails to open returns the error and no show; the banner appears only when no
    // file is found.
    if (!opened)
        return opened.error();
    show->database = std::move(opened.value());
    // The window receives a raw pointer to the database the SaverShow owns, from item 0 with
    // category 0.
    show->window = std::make_unique<frmSlideShow>(
        SlideShowSource{show->database.get(), 0, 0}, show->selCategory,
        SlideShowLook::saver(ShowIntervalMilliseconds(loaded.settings), loaded.settings.showItemLabel));
    return show;
}

} // namespace kv::saver
