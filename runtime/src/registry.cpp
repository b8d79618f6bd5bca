// Interpreter-wide type registry: every module built on this runtime links its
// table into one ring published as a capsule, so one native type has one
// descriptor in the whole interpreter and pointer objects cross modules.
#include <cstring>

#include "pycorv/runtime.h"

namespace pycorv::rt {
namespace {

// Set by every init_type_table call. find_type starts its walk of the ring here, so this module's
// own table is searched first.
TypeTable* g_module_table = nullptr;  // this module's table
TypeTable* g_registry = nullptr;      // head table of the registry, once found
PyObject* g_this_name = nullptr;
// Once this is set, pointer_dealloc prints no leak message: the destroy functions went away with
// the client data, so not finding one is expected.
bool g_registry_destroyed = false;

// The block comes from PyMem_RawCalloc in register_class, hence the raw free. newraw and destroy
// can be null.
void release_client_data(ClientData* data) {
  Py_XDECREF(data->newraw);
  Py_XDECREF(data->newargs);
  Py_XDECREF(data->destroy);
  PyMem_RawFree(data);
}

void destroy_registry(PyObject* capsule) {
  auto* table = static_cast<TypeTable*>(PyCapsule_GetPointer(capsule, kRegistryCapsuleName));
  if (!table) {
    PyErr_Clear();
    return;
  }
  for (size_t i = 0; i < table->size; ++i) {
    TypeDescriptor* type = table->types[i];
    // register_class sets owndata only on the descriptor it was given; descriptors linked by casts
    // borrow the same ClientData pointer. Testing clientdata alone would free one block several
    // times.
    if (type && type->owndata && type->clientdata) {
      release_client_data(static_cast<ClientData*>(type->clientdata));
      type->clientdata = nullptr;
      type->owndata = 0;
    }
  }
  Py_CLEAR(g_this_name);
  g_registry_destroyed = true;
}

// A failed import is normal for the first module of the interpreter: the error is cleared, nothing
// is cached, and init_type_table publishes its own table.
TypeTable* lookup_registry() {
  if (!g_registry) {
    g_registry = static_cast<TypeTable*>(PyCapsule_Import(kRegistryCapsuleName, 0));
    if (PyErr_Occurred()) {
      PyErr_Clear();
      g_registry = nullptr;
    }
  }
  return g_registry;
}

void publish_registry(TypeTable* table) {
  PyObject* module = PyImport_AddModule("swig_runtime_data4");  // borrowed
  PyObject* capsule = PyCapsule_New(table, kRegistryCapsuleName, destroy_registry);
  if (!capsule) {
    PyErr_Clear();
    return;
  }
  if (module) {
    // The capsule reference is stolen only on success; the failing paths fall through to the
    // Py_DECREF.
    if (PyModule_AddObject(module, "type_pointer_capsule", capsule) == 0) {
      g_registry = table;
      return;
    }
    PyErr_Clear();
  } else {
    PyErr_Clear();
  }
  Py_DECREF(capsule);
}

// Binary search of one table's sorted descriptors by mangled name.
TypeDescriptor* search_mangled(TypeTable* table, const char* name) {
  size_t lo = 0, hi = table->size;
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    const char* candidate = table->types[mid]->name;
    int cmp = std::strcmp(name, candidate);
    if (cmp == 0) return table->types[mid];
    if (cmp < 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  return nullptr;
}

// Equal after blanks are skipped on both sides.
bool same_spelling(const char* a, const char* a_end, const char* b) {
  for (;;) {
    while (a != a_end && *a == ' ') ++a;
    while (*b == ' ') ++b;
    // Both sides must run out together: "int *" equals "int*", but "int" differs from "int *"
    // because the star is left over.
    if (a == a_end || *b == '\0') return a == a_end && *b == '\0';
    if (*a++ != *b++) return false;
  }
}

// str may hold several spellings separated by '|'. For "A *|B *" the first pass compares "A *",
// the second "B *", which has no bar after it and ends the search.
bool has_readable_name(const TypeDescriptor* type, const char* name) {
  if (!type->str) return false;
  const char* begin = type->str;
  for (;;) {
    const char* end = std::strchr(begin, '|');
    const char* stop = end ? end : begin + std::strlen(begin);
    if (same_spelling(begin, stop, name)) return true;
    if (!end) return false;
    begin = end + 1;
  }
}

// Search every table of the ring except `self`, starting after it.
TypeDescriptor* search_others(TypeTable* self, const char* name) {
  for (TypeTable* t = self->next; t && t != self; t = t->next) {
    if (TypeDescriptor* found = search_mangled(t, name)) return found;
  }
  return nullptr;
}

// Leaves the entry's old neighbours alone, so an entry already in a list must be unlinked first,
// as find_cast does.
void push_front(TypeDescriptor* type, CastEntry* entry) {
  entry->prev = nullptr;
  entry->next = type->cast;
  if (type->cast) type->cast->prev = entry;
  type->cast = entry;
}

}  // namespace

TypeTable* module_table() {
  return g_module_table;
}

bool registry_destroyed() {
  return g_registry_destroyed;
}

// Returns a borrowed reference, created on first use.
PyObject* this_name() {
  if (!g_this_name) g_this_name = PyUnicode_InternFromString("this");
  return g_this_name;
}

void init_type_table(TypeTable* table, TypeDescriptor** initial, CastEntry** casts) {
  // A non-null next means an earlier call filled this table. It may still need linking, but its
  // cast entries must not be pushed a second time.
  bool initialised_before = table->next != nullptr;
  if (!initialised_before) {
    table->type_initial = initial;
    table->cast_initial = casts;
    table->next = table;
  }
  g_module_table = table;

  if (TypeTable* registry = lookup_registry()) {
    TypeTable* t = registry;
    do {
      if (t == table) return;  // already linked
      t = t->next;
    } while (t && t != registry);
    // Insert behind the head: R -> X -> R becomes R -> table -> X -> R.
    table->next = registry->next;
    registry->next = table;
  } else {
    publish_registry(table);
  }
  if (initialised_before) return;

  const bool shared = table->next != table;
  for (size_t i = 0; i < table->size; ++i) {
    TypeDescriptor* own = table->type_initial[i];
    TypeDescriptor* in_use = own;
    if (shared) {
      // A descriptor already in the ring replaces this module's own, which keeps one descriptor
      // per type.
      if (TypeDescriptor* found = search_others(table, own->name)) {
        in_use = found;
        if (own->clientdata) in_use->clientdata = own->clientdata;
      }
    }
    for (CastEntry* entry = table->cast_initial[i]; entry->type; ++entry) {
      bool add = true;
      if (shared) {
        if (TypeDescriptor* source = search_others(table, entry->type->name)) {
          // With its own descriptor in use, the entry is pointed at the shared source type.
          // Otherwise the shared descriptor may already list this cast, and it is added only if
          // missing.
          if (in_use == own)
            entry->type = source;
          else
            add = find_cast(entry->type->name, in_use) == nullptr;
        }
      }
      if (add) push_front(in_use, entry);
    }
    // Both candidates have the same mangled name, so the sorted order search_mangled relies on is
    // kept.
    table->types[i] = in_use;
  }
  // Needs size + 1 slots in types.
  table->types[table->size] = nullptr;
}

TypeDescriptor* find_type(const char* name) {
  TypeTable* start = g_module_table;
  if (!start || !name) return nullptr;
  TypeTable* t = start;
  do {
    if (TypeDescriptor* found = search_mangled(t, name)) return found;
    t = t->next;
  } while (t && t != start);
  // Readable names are tried only after the mangled search has failed in the whole ring.
  t = start;
  do {
    for (size_t i = 0; i < t->size; ++i) {
      if (has_readable_name(t->types[i], name)) return t->types[i];
    }
    t = t->next;
  } while (t && t != start);
  return nullptr;
}

CastEntry* find_cast(const char* source_name, TypeDescriptor* target) {
  for (CastEntry* entry = target->cast; entry; entry = entry->next) {
    if (std::strcmp(entry->type->name, source_name) != 0) continue;
    // Lookups reorder the list: finding C in A, B, C leaves C, A, B. A non-head entry has a prev,
    // so it is used unchecked.
    if (entry != target->cast) {  // move to front
      entry->prev->next = entry->next;
      if (entry->next) entry->next->prev = entry->prev;
      push_front(target, entry);
    }
    return entry;
  }
  return nullptr;
}

const char* display_name(const TypeDescriptor* type) {
  if (!type) return nullptr;
  if (type->str) {
    // The last spelling is the one shown: "A *|B *" gives "B *".
    const char* last = std::strrchr(type->str, '|');
    return last ? last + 1 : type->str;
  }
  return type->name;
}

}  // namespace pycorv::rt
