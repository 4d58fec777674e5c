#include "builder/state/ExplorerLink.h"

namespace kv {

QString MakeKey(NodeKind kind, int code)
{
    const char *prefix = kind == NodeKind::Catalog ? "'Cat-" : kind == NodeKind::Category ? "'Ctg-" : "'Itm-";
    return QString::fromLatin1(prefix) + QString::number(code) + QLatin1Char('\'');
}

int GetCodeFromKey(const QString &key)
{
    if (key.size() < 6)
        return 0;
    return key.mid(5, key.size() - 6).toInt();
}

bool KindOfKey(const QString &key, NodeKind *kind)
{
    if (key.size() < 6 || !key.endsWith(QLatin1Char('\'')))
        return false;
    const QString prefix = key.left(5);
    if (prefix == QLatin1String("'Cat-"))
        *kind = NodeKind::Catalog;
    else if (prefix == QLatin1String("'Ctg-"))
        *kind = NodeKind::Category;
    else if (prefix == QLatin1String("'Itm-"))
        *kind = NodeKind::Item;
    else
        return false;
    return true;
}

void RefreshExplorer(BuilderState &s, bool withPrevVal, bool newCatOrCtg)
{
    if (s.explorer)
        s.explorer->RefreshExplorer(withPrevVal, newCatOrCtg);
}

void Tree1_Click(BuilderState &s)
{
    if (s.explorer)
        s.explorer->Tree1_Click();
}

} // namespace kv
