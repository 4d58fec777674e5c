#include "builder/settings/SettingsWindows.h"

#include "builder/settings/frmCategorySettings.h"
#include "builder/settings/frmColorSettings.h"
#include "builder/state/BuilderState.h"

namespace kv {

void ShowColorSettings(BuilderState &s, QWidget *parent)
{
    if (!s.gDB)
        return;
    frmColorSettings colours(*s.gDB, parent);
    colours.exec();
}

void ShowCategorySettings(BuilderState &s, QWidget *parent, bool isDefault)
{
    frmCategorySettings settings(s, parent);
    settings.isDefault = isDefault;
    settings.exec();
}

} // namespace kv
