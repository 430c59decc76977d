// The object lists: unlinking through a cursor in every position, visiting order, clearing
// with the explosions' frame counters, and drawing clipped at the screen edge.
#include "core/lists.h"
#include "core_fixture.h"

using namespace core_test;

namespace {

class ListsTest : public CoreTest {};

// Builds a list of n nodes with X = 0 .. n-1 in creation order (head has the largest X).
std::vector<GameObject*> BuildList(ObjectList& list, int n) {
  std::vector<GameObject*> nodes;
  for (int i = 0; i < n; ++i) {
    CreateObject(i, 0, list);
    nodes.push_back(list);
  }
  return nodes;  // nodes[i] has X = i
}

// X values from head to tail, and the same list walked back from the tail along Prev.
std::vector<int> Forward(ObjectList list) {
  std::vector<int> xs;
  for (GameObject* n = list; n; n = n->Next) xs.push_back(int(n->X));
  return xs;
}
std::vector<int> Backward(ObjectList list) {
  std::vector<int> xs;
  GameObject* tail = list;
  while (tail && tail->Next) tail = tail->Next;
  for (GameObject* n = tail; n; n = (n == list) ? nullptr : n->Prev) xs.push_back(int(n->X));
  return xs;
}

TEST_F(ListsTest, UnlinkThroughACursorInEveryPosition) {
  struct Case {
    const char* name;
    int size;
    int unlinkX;             // the node removed
    std::vector<int> after;  // X values head to tail afterwards
    int cursorX;             // where the cursor points afterwards, -1 for nil
  } cases[] = {
      {"only node", 1, 0, {}, -1},
      {"head", 3, 2, {1, 0}, 1},
      {"middle", 3, 1, {2, 0}, 0},
      {"tail", 3, 0, {2, 1}, -1},
  };
  for (const Case& c : cases) {
    ObjectList list = nullptr;
    std::vector<GameObject*> nodes = BuildList(list, c.size);
    uint32_t freeBefore = MemAvail();
    GameObject* cursor = nodes[c.unlinkX];
    UnlinkObject(cursor, list);
    EXPECT_EQ(Forward(list), c.after) << c.name;
    std::vector<int> reversed(c.after.rbegin(), c.after.rend());
    EXPECT_EQ(Backward(list), reversed) << c.name;
    if (c.cursorX < 0)
      EXPECT_EQ(cursor, nullptr) << c.name;
    else
      EXPECT_EQ(cursor, nodes[c.cursorX]) << c.name;
    EXPECT_GT(MemAvail(), freeBefore) << c.name << ": the node is freed";
    while (list) {
      GameObject* at = list;
      UnlinkObject(at, list);
    }
  }
}

TEST_F(ListsTest, NewestFirstInVisitingOrder) {
  ObjectList list = nullptr;
  BuildList(list, 3);
  EXPECT_EQ(Forward(list), (std::vector<int>{2, 1, 0}));
}

TEST_F(ListsTest, ClearingFreesEveryNodeAndFrameCounter) {
  uint32_t start = MemAvail();
  ClearPlayerBullets();
  ClearEnemyLists();
  ClearExplosions();  // empty lists: nothing happens
  EXPECT_EQ(MemAvail(), start);

  for (int i = 0; i < 3; ++i) {
    CreateObject(i, i, PlayerBullets);
    CreateObject(i, i, Enemies);
    CreateObject(i, i, EnemyBullets);
    CreateExplosion(i, i);
  }
  EXPECT_EQ(*Explosions->FrameCounter, 0.0);
  EXPECT_LT(MemAvail(), start);
  ClearPlayerBullets();
  ClearEnemyLists();
  ClearExplosions();
  EXPECT_EQ(PlayerBullets, nullptr);
  EXPECT_EQ(Enemies, nullptr);
  EXPECT_EQ(EnemyBullets, nullptr);
  EXPECT_EQ(Explosions, nullptr);
  EXPECT_EQ(MemAvail(), start);
}

// The lists are freed with the pictures at the end of a game and of the program, once the
// game is set up; before that the machine knows nothing of them.
TEST_F(ListsTest, FreeingEveryPictureEmptiesTheListsOnceTheGameIsSetUp) {
  ForgetImages();  // nothing of the machine's own on the heap
  const uint32_t start = MemAvail();
  CreateObject(1, 1, PlayerBullets);
  CreateObject(1, 1, Enemies);
  FreeAllImages();
  EXPECT_NE(Enemies, nullptr) << "not set up yet: the lists are left alone";

  InitGame();
  CreateObject(2, 2, EnemyBullets);
  CreateExplosion(2, 2);
  FreeAllImages();
  EXPECT_EQ(PlayerBullets, nullptr);
  EXPECT_EQ(Enemies, nullptr);
  EXPECT_EQ(EnemyBullets, nullptr);
  EXPECT_EQ(Explosions, nullptr);
  EXPECT_EQ(MemAvail(), start);
  ExitProc = nullptr;
}

TEST_F(ListsTest, ObjectLeftOfTheScreenIsDrawnWithItsLeftColumnsCut) {
  std::vector<uint8_t> pixels(16 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) pixels[y * 16 + x] = uint8_t(x + 1);
  Sprite sprite{16, 16, pixels.data()};
  ObjectList list = nullptr;
  CreateObject(-5.0, 20.9, list);  // y truncates to 20
  DrawObjectList(list, sprite);
  EXPECT_EQ(ScreenBuffer[20 * 320 + 0], 6);    // column 5 of the sprite
  EXPECT_EQ(ScreenBuffer[20 * 320 + 10], 16);  // its last column
  EXPECT_EQ(ScreenBuffer[20 * 320 + 11], 0);
  EXPECT_EQ(ScreenBuffer[19 * 320 + 0], 0);
}

TEST_F(ListsTest, ExplosionShowsTheFrameItsCounterSelects) {
  CreateExplosion(100, 50);
  *Explosions->FrameCounter = 2.9;  // frame 2
  DrawExplosions();
  EXPECT_EQ(ScreenBuffer[50 * 320 + 100], kExplosionColour + 2);
  EXPECT_EQ(ScreenBuffer[65 * 320 + 115], kExplosionColour + 2);
  EXPECT_EQ(ScreenBuffer[66 * 320 + 100], 0);  // one square frame only
}

TEST_F(ListsTest, ExplosionStripShorterThanOneFrameDrawsOnlyWhatItHas) {
  Store().Explosion.assign(16 * 10, kExplosionColour);
  ExplosionSprite = Sprite{16, 10, Store().Explosion.data()};
  CreateExplosion(0, 0);
  DrawExplosions();
  EXPECT_EQ(ScreenBuffer[9 * 320], kExplosionColour);
  EXPECT_EQ(ScreenBuffer[10 * 320], 0);
}

}  // namespace
