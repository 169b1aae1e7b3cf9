/*
 * Finds shortest ways from one start over a weight matrix and reads them back as node lists. The
 * calls go in order: SetGraph copies the weights, SetStartPointNdo resets the results and
 * searches, then GetBestWay can be asked for any number of ends. The search leaves a distance and
 * a predecessor per node, with -1 standing for unknown in both.
 */
#include "core/CGraph.h"

#include "platform/base/Log.h"

CGraph::CGraph() {
    for (int i = 0; i < MAX_NODES; ++i) {
        for (int j = 0; j < MAX_NODES; ++j) weights_[i][j] = -1;
        dist_[i] = -1;
        prev_[i] = -1;
    }
}

bool CGraph::SetGraph(const double (*matrix)[MAX_NODES], int n) {
    if (n < 0 || n > MAX_NODES || (n > 0 && !matrix)) {
        eng::log("CGraph::SetGraph: %d nodes refused", n);
        return false;
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) weights_[i][j] = matrix[i][j];
    count_ = n;
    return true;
}

bool CGraph::SetStartPointNdo(int start) {
    // count_ is -1 until a graph is set, so every start is refused before that.
    if (start < 0 || start >= count_) {
        eng::log("CGraph::SetStartPointNdo: start %d outside %d nodes", start, count_);
        return false;
    }
    start_ = start;
    done_ = false;
    for (int i = 0; i < MAX_NODES; ++i) {
        prev_[i] = -1;
        dist_[i] = -1;
    }
    return Dijkstra();
}

bool CGraph::Dijkstra() {
    const int n = count_;
    const int s = start_;
    if (s < 0 || s >= n) return false;
    bool visited[MAX_NODES];
    for (int i = 0; i < n; ++i) {
        // A weight of 0 or less is no road: such a node starts unknown (-1), not at distance 0,
        // so a longer way through other nodes can still reach it.
        dist_[i] = weights_[s][i] > 0 ? weights_[s][i] : -1;
        visited[i] = false;
        prev_[i] = dist_[i] > 0 ? s : -1;
    }
    dist_[s] = 0;
    visited[s] = true;
    // Takes the unvisited node with the smallest positive distance. The first unvisited one is a
    // provisional choice, even at -1, and any positive distance replaces it. The strict comparison
    // keeps the lower number on a tie.
    for (int round = 0; round < n; ++round) {
        int u = s;
        double best = 0;
        bool haveCandidate = false;
        for (int k = 0; k < n; ++k) {
            if (visited[k]) continue;
            if (!haveCandidate) {
                u = k;
                best = dist_[k];
                haveCandidate = true;
            } else if (dist_[k] > 0 && (best <= 0 || dist_[k] < best)) {
                u = k;
                best = dist_[k];
            }
        }
        visited[u] = true;
        // No unvisited node has a known distance, so nothing more can be reached and the remaining
        // rounds change nothing.
        if (best <= 0) continue;
        for (int k = 0; k < n; ++k) {
            if (visited[k] || !(weights_[u][k] > 0)) continue;
            double d = dist_[u] + weights_[u][k];
            // With roads 0-1 of 5, 0-2 of 2 and 2-1 of 1, node 1 starts at 5 from node 0 and drops
            // to 3 with predecessor 2. An equal distance keeps the predecessor found first.
            if (dist_[k] < 0 || dist_[k] > d) {
                dist_[k] = d;
                prev_[k] = u;
            }
        }
    }
    done_ = true;
    return true;
}

// Follows the predecessors back from end and then turns the list round. In that example, end 1
// gives 1, 2, 0 and so the path 0, 2, 1 with count 3. The caller's array needs room for as many
// entries as there are nodes in use.
double CGraph::GetBestWay(int end, int path[], int& count) {
    if (end < 0 || end >= count_ || start_ < 0 || !path) return -1;
    int reversed[MAX_NODES];
    int len = 0;
    int node = end;
    while (node != start_) {
        if (node < 0 || len >= count_) return -1;  // no way, or a broken chain
        reversed[len++] = node;
        node = prev_[node];
    }
    reversed[len++] = start_;
    for (int i = 0; i < len; ++i) path[i] = reversed[len - 1 - i];
    count = len;
    // The stop just before the end, 2 in the example. When end is the start, the path has one
    // node, the length is 0 and this is the start itself.
    lastPoint_ = len >= 2 ? path[len - 2] : start_;
    return dist_[end];
}
