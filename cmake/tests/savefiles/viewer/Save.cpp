/*
 * Gathers calls that reach a file or an output by name: save copies, encodes, prints and opens
 * `path` or "order.txt" in many ways, while inMemory only writes into a QByteArray through
 * QBuffer, saves the painter's state and clears the printer's output file name.
 */
#include <QSaveFile>

void save(const QString &path, const QImage &image, QPrinter &printer)
{
    QFile::copy(path, path + QStringLiteral(".bak"));
    QFile source(path);
    source.copy(path + QStringLiteral(".old"));
    image.save(path, "PNG");
    QImageWriter writer(path);
    auto pdf = std::make_unique<QPdfWriter>(path);
    printer.setOutputFileName(path);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QTemporaryFile scratch(path + QStringLiteral(".XXXXXX"));
    std::FILE *stream = std::fopen("order.txt", "w");
    std::ofstream out("order.txt");
    const int fd = ::open("order.txt", O_WRONLY | O_CREAT, 0600);
    char name[] = "order-XXXXXX";
    const int scratch = ::mkstemp(name);
}

void inMemory(QByteArray *bytes, const QImage &image, QPainter &painter, QPrinter &printer)
{
    QBuffer memory(bytes);
    memory.open(QIODevice::WriteOnly);
    image.save(&memory, "PNG");
    QImageWriter encoder(&memory, "png");
    painter.save();
    printer.setOutputFileName(QString());
    // file.open(QIODevice::WriteOnly) in a comment says nothing
}
