// The one writer may use QSaveFile.
#include <QSaveFile>
