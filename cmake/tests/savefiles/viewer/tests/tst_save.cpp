// Tests make their fixtures as they like.
void fixture(const QString &path)
{
    QFile::copy(path, path + QStringLiteral(".copy"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}
