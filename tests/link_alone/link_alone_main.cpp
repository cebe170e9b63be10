// Linked with the whole of one library and the libraries it depends on, and nothing else: if
// any of that library's code called into a library it does not depend on, this would not
// link.
int main() { return 0; }
