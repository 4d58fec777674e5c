#include "builder/state/ScanPicture.h"

#include "builder/state/Remembered.h"
#include "platform/tasks/TaskRunner.h"
#include "platform/ui/UserInterface.h"

namespace kv::scanning {

ScanGuard::ScanGuard(Remembered &s) : scanning(s.gScanning), acquired(!s.gScanning)
{
    scanning = true;
}

ScanGuard::~ScanGuard()
{
    if (acquired)
        scanning = false;
}

// A scan can take a while: it runs on a worker thread while a progress
// window keeps the program responsive and lets the user cancel it.
Result<scanner::Acquired> ScanOnePicture(const QVariantMap &options)
{
    auto progress = ui::current().startProgress(QStringLiteral("Scanning..."), 0, true);
    return tasks::runAndWait<scanner::Acquired>(
               [options](tasks::TaskContext &context) {
                   // The scanner watches the flag itself and reports a cancelled scan.
                   return scanner::acquire({}, options, &context.cancelFlag());
               },
               progress.get())
        .outcome;
}

} // namespace kv::scanning
