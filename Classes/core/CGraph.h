#pragma once
// Shortest ways between world-map cities over the roads: a dense directed graph of at most 278
// nodes searched from one start in the manner of Dijkstra, with a fixed selection order (lowest
// node number among equal distances). One fixed block, no allocation; about 600 KB, so keep it
// on the heap.

class CGraph {
public:
    static const int MAX_NODES = 278;

    CGraph();
    ~CGraph() {}

    // Copies the top-left n x n cells of matrix; false (nothing changed) for n outside 0..278.
    bool SetGraph(const double (*matrix)[MAX_NODES], int n);
    // Sets the start and searches; false for a start outside the nodes in use.
    bool SetStartPointNdo(int start);
    bool Dijkstra();
    // Writes the way from the start to end (start first) and its node count; returns its length,
    // or -1 (path, count and last point unchanged) when end cannot be reached or is out of range.
    double GetBestWay(int end, int path[], int& count);
    int GetStartPoint() const { return start_; }
    int GetLastPoint() const { return lastPoint_; }
    void Display() const {}

    bool isDone() const { return done_; }
    double weight(int i, int j) const { return weights_[i][j]; }

private:
    bool done_ = false;
    double weights_[MAX_NODES][MAX_NODES];
    int count_ = -1;
    int start_ = -1;
    int lastPoint_ = -1;
    double dist_[MAX_NODES];
    int prev_[MAX_NODES];
};
