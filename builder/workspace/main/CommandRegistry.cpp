/*
 * Keeps one handler per command name in an ordered map; set and clear call the change callback
 * after each change, while has and run only read.
 */
#include "builder/workspace/main/CommandRegistry.h"

namespace kv {

void CommandRegistry::set(const QString &name, Handler handler)
{
    if (handler)
        m_handlers[name] = std::move(handler);
    else
        m_handlers.erase(name);
    // Fires even when an empty handler erased nothing.
    if (m_changed)
        m_changed();
}

bool CommandRegistry::has(const QString &name) const
{
    return m_handlers.find(name) != m_handlers.end();
}

bool CommandRegistry::run(const QString &name) const
{
    const auto it = m_handlers.find(name);
    if (it == m_handlers.end())
        return false;
    // A copy: the handler may replace itself while it runs.
    const Handler handler = it->second;
    handler();
    return true;
}

void CommandRegistry::clear()
{
    m_handlers.clear();
    if (m_changed)
        m_changed();
}

} // namespace kv
