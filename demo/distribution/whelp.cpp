// WHELP.COM of the demo distribution, as a host command that the demo
// machine runs for it. The real program indexes the help file for the IDE;
// the demo's has nothing to do and succeeds.
int main() { return 0; }
