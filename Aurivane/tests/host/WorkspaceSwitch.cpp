/*
 * Hides one process's top-level windows on an X display by unmapping them over xcb, then maps them
 * back. leave() walks the root window's direct children and keeps those that are viewable and
 * whose _NET_WM_PID property holds the given pid. It unmaps each one and records it in m_left.
 * comeBack() maps every recorded window and empties the list, so repeated leave() calls add to the
 * same list until then.
 */
#include "WorkspaceSwitch.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPointer<Reply> owned(Reply* reply)
{
    return ReplyPointer<Reply>(reply, &std::free);
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    // only_if_exists is 1, so a name never interned yields XCB_ATOM_NONE rather than creating the
    // atom.
    const auto reply = owned(xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

WorkspaceSwitch::WorkspaceSwitch(const QString& display)
    : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
{
}

WorkspaceSwitch::~WorkspaceSwitch()
{
    xcb_disconnect(m_connection);
}

int WorkspaceSwitch::leave(std::int64_t pid)
{
    // A failed xcb_connect still returns a connection in an error state, so leave() reports 0
    // here.
    if (xcb_connection_has_error(m_connection))
        return 0;
    const xcb_atom_t pidAtom = atom(m_connection, "_NET_WM_PID");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    const auto tree = owned(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root), nullptr));
    if (!tree)
        return 0;
    const std::size_t before = m_left.size();
    const xcb_window_t* windows = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const auto attributes = owned(xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, windows[i]), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        const auto property = owned(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, windows[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        // The property value must be exactly 4 bytes, and pid is compared after truncation to 32
        // bits.
        if (!property || xcb_get_property_value_length(property.get()) != 4
            || *static_cast<const std::uint32_t*>(xcb_get_property_value(property.get())) != std::uint32_t(pid))
            continue;
        xcb_unmap_window(m_connection, windows[i]);
        m_left.push_back(windows[i]);
    }
    // The unmap requests stay buffered until this flush.
    xcb_flush(m_connection);
    // Counts only the windows this call added, e.g. 3 recorded before and 5 after returns 2.
    return int(m_left.size() - before);
}

void WorkspaceSwitch::comeBack()
{
    for (const xcb_window_t window : m_left)
        xcb_map_window(m_connection, window);
    m_left.clear();
    xcb_flush(m_connection);
}
