/*
 * Drives CGraph through its public calls and checks the lengths, node lists and last points it
 * gives back. A search needs its calls in order: SetGraph copies a square of weights,
 * SetStartPointNdo searches from one node, and GetBestWay then reads out the way to an end. The
 * matrix helper builds the weights, and the way helper turns the output buffer into a vector that
 * can be compared. Graphs and matrices live on the heap and are built anew in each test, so no
 * state passes between tests.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/CGraph.h"
#include "platform/base/Log.h"

namespace {

// Wraps the raw array so that make_unique can put the large square on the heap, while cells keeps
// the plain array type that SetGraph takes.
struct Matrix {
    double cells[CGraph::MAX_NODES][CGraph::MAX_NODES];
    double* operator[](int i) { return cells[i]; }
};

// A matrix of n nodes: 0 on the diagonal, -1 elsewhere, then the given undirected edges.
std::unique_ptr<Matrix> matrix(int n, std::initializer_list<std::tuple<int, int, double>> edges) {
    auto m = std::make_unique<Matrix>();
    // The whole square is filled, not just n by n, so diagonal cells from n on are -1 as well.
    for (int i = 0; i < CGraph::MAX_NODES; ++i)
        for (int j = 0; j < CGraph::MAX_NODES; ++j) m->cells[i][j] = i == j && i < n ? 0 : -1;
    for (const auto& e : edges) {
        // Both directions are written, so the edge is undirected; a test that wants one direction
        // only sets the cell itself afterwards.
        m->cells[std::get<0>(e)][std::get<1>(e)] = std::get<2>(e);
        m->cells[std::get<1>(e)][std::get<0>(e)] = std::get<2>(e);
    }
    return m;
}

struct Way {
    double length;
    std::vector<int> nodes;
};

// Room for MAX_NODES is enough because a shortest way visits no node twice. A negative length
// means no way, and then path and count hold nothing to copy.
Way way(CGraph& g, int end) {
    int path[CGraph::MAX_NODES];
    int count = 0;
    double len = g.GetBestWay(end, path, count);
    if (len < 0) return {len, {}};
    return {len, std::vector<int>(path, path + count)};
}

TEST(CGraph, ShortestWayThroughTheMiddle) {
    auto g = std::make_unique<CGraph>();
    auto m = matrix(3, {{0, 1, 5}, {1, 2, 5}, {0, 2, 12}});
    ASSERT_TRUE(g->SetGraph(m->cells, 3));
    ASSERT_TRUE(g->SetStartPointNdo(0));
    EXPECT_TRUE(g->isDone());
    Way w = way(*g, 2);
    EXPECT_EQ(w.length, 10);
    EXPECT_EQ(w.nodes, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(g->GetLastPoint(), 1);
    EXPECT_EQ(g->GetStartPoint(), 0);
}

TEST(CGraph, TiesKeepTheWayFoundFirst) {
    // 0-1-3 and 0-2-3 are both 4 long; node 1 is chosen before node 2, so its way stays.
    auto g = std::make_unique<CGraph>();
    auto m = matrix(4, {{0, 1, 2}, {0, 2, 2}, {1, 3, 2}, {2, 3, 2}});
    g->SetGraph(m->cells, 4);
    g->SetStartPointNdo(0);
    EXPECT_EQ(way(*g, 3).nodes, (std::vector<int>{0, 1, 3}));
    // The same graph numbered the other way round keeps the lower-numbered middle again.
    auto m2 = matrix(4, {{3, 2, 2}, {3, 1, 2}, {2, 0, 2}, {1, 0, 2}});
    g->SetGraph(m2->cells, 4);
    g->SetStartPointNdo(3);
    EXPECT_EQ(way(*g, 0).nodes, (std::vector<int>{3, 1, 0}));
    // A direct edge of the same length as a two-step way: the direct one is known first.
    auto m3 = matrix(3, {{0, 1, 1}, {1, 2, 1}, {0, 2, 2}});
    g->SetGraph(m3->cells, 3);
    g->SetStartPointNdo(0);
    EXPECT_EQ(way(*g, 2).nodes, (std::vector<int>{0, 2}));
}

TEST(CGraph, StartToItself) {
    auto g = std::make_unique<CGraph>();
    auto m = matrix(3, {{0, 1, 5}});
    g->SetGraph(m->cells, 3);
    g->SetStartPointNdo(1);
    Way w = way(*g, 1);
    EXPECT_EQ(w.length, 0);
    EXPECT_EQ(w.nodes, (std::vector<int>{1}));
    EXPECT_EQ(g->GetLastPoint(), 1);
}

TEST(CGraph, UnreachableLeavesPathCountAndLastPointAlone) {
    auto g = std::make_unique<CGraph>();
    auto m = matrix(4, {{0, 1, 5}, {2, 3, 1}});
    g->SetGraph(m->cells, 4);
    g->SetStartPointNdo(0);
    // A way that exists comes first and sets the last point to 0, which the failed lookup of node
    // 3 must then leave as it is.
    way(*g, 1);
    ASSERT_EQ(g->GetLastPoint(), 0);
    int path[4] = {7, 7, 7, 7};
    int count = 42;
    EXPECT_EQ(g->GetBestWay(3, path, count), -1);
    EXPECT_EQ(count, 42);
    EXPECT_EQ(path[0], 7);
    EXPECT_EQ(g->GetLastPoint(), 0);
}

TEST(CGraph, ZeroOrNegativeWeightIsNoRoad) {
    auto g = std::make_unique<CGraph>();
    auto m = matrix(3, {{0, 1, 0}, {1, 2, -3}});
    g->SetGraph(m->cells, 3);
    g->SetStartPointNdo(0);
    EXPECT_EQ(way(*g, 1).length, -1);
    EXPECT_EQ(way(*g, 2).length, -1);
}

TEST(CGraph, ZeroWeightFromTheStartDoesNotHideALongerWay) {
    // A 0 cell from the start is no road; the node is still reached the long way round.
    auto g = std::make_unique<CGraph>();
    auto m = matrix(3, {{0, 2, 4}, {2, 1, 3}});
    // Set after matrix() and in one direction only; the way expected is 4 + 3 = 7 over node 2.
    m->cells[0][1] = 0;
    g->SetGraph(m->cells, 3);
    g->SetStartPointNdo(0);
    Way w = way(*g, 1);
    EXPECT_EQ(w.length, 7);
    EXPECT_EQ(w.nodes, (std::vector<int>{0, 2, 1}));
}

TEST(CGraph, DirectedCells) {
    auto g = std::make_unique<CGraph>();
    auto m = matrix(2, {});
    m->cells[0][1] = 3;
    g->SetGraph(m->cells, 2);
    g->SetStartPointNdo(0);
    EXPECT_EQ(way(*g, 1).length, 3);
    // A new start on the same graph needs no second SetGraph. The cell from 1 to 0 is still -1, so
    // there is no way back.
    g->SetStartPointNdo(1);
    EXPECT_EQ(way(*g, 0).length, -1);
}

TEST(CGraph, SetGraphCopiesOnlyTheTopLeftPart) {
    auto g = std::make_unique<CGraph>();
    auto m = std::make_unique<Matrix>();
    for (int i = 0; i < CGraph::MAX_NODES; ++i)
        for (int j = 0; j < CGraph::MAX_NODES; ++j) m->cells[i][j] = 9;
    ASSERT_TRUE(g->SetGraph(m->cells, 3));
    EXPECT_EQ(g->weight(2, 2), 9);
    // The source holds 9 here too, so -1 shows that cells outside the 3 by 3 part were not taken
    // over.
    EXPECT_EQ(g->weight(0, 3), -1);
    EXPECT_EQ(g->weight(3, 0), -1);
    EXPECT_EQ(g->weight(277, 277), -1);
}

TEST(CGraph, FullSizeChainAndBounds) {
    const int n = CGraph::MAX_NODES;
    auto g = std::make_unique<CGraph>();
    auto m = matrix(n, {});
    for (int i = 0; i + 1 < n; ++i) m->cells[i][i + 1] = m->cells[i + 1][i] = 1.5;
    ASSERT_TRUE(g->SetGraph(m->cells, n));
    ASSERT_TRUE(g->SetStartPointNdo(0));
    Way w = way(*g, n - 1);
    EXPECT_DOUBLE_EQ(w.length, 1.5 * (n - 1));
    ASSERT_EQ(w.nodes.size(), static_cast<size_t>(n));
    EXPECT_EQ(w.nodes.front(), 0);
    EXPECT_EQ(w.nodes.back(), n - 1);
    EXPECT_EQ(g->GetLastPoint(), n - 2);

    // Opened after the good calls, so that the text looked for below comes from a refused one.
    eng::LogCapture log;
    EXPECT_FALSE(g->SetGraph(m->cells, n + 1));
    EXPECT_FALSE(g->SetGraph(m->cells, -1));
    EXPECT_FALSE(g->SetStartPointNdo(n));
    EXPECT_FALSE(g->SetStartPointNdo(-1));
    int path[1];
    int count = 0;
    EXPECT_EQ(g->GetBestWay(n, path, count), -1);
    EXPECT_EQ(g->GetBestWay(-1, path, count), -1);
    EXPECT_TRUE(log.contains("refused"));
}

TEST(CGraph, SearchBeforeAnyGraphIsRefused) {
    auto g = std::make_unique<CGraph>();
    eng::LogCapture log;
    EXPECT_FALSE(g->SetStartPointNdo(0));
    int path[1];
    int count = 0;
    EXPECT_EQ(g->GetBestWay(0, path, count), -1);
}

}  // namespace
