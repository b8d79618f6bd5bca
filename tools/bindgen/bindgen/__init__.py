"""bindgen: generates the extension module's wrappers, method table, type
table, constant table, proxy module and stubs from declaration files."""
