// Stand-ins for the shell calls whose real versions are not written yet. Each does the least that
// lets start-up go on; the code that builds the real call removes it from here. (None are left.)
