// Linked with the whole of one floor of the library and the floors below it, and nothing
// else: if any of that floor's code reached up to a higher floor, this would not link.
int main() { return 0; }
