#include <QSaveFile>
