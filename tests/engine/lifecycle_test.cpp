// The engine contract the game relies on: frame order, lifecycle, sequences, handles,
// cloning and exceptions in hooks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Drives a real World one Step at a time with small components and compares the exact order of
// what they record. The hooks and sequences below write through Note into the vector that this
// pointer names; the fixture sets it before each test and clears it afterwards. Tests call Take to
// read and empty that record, so each expectation covers just the events since the previous Take.
// Handle, cloning and pose tests use the same fixture but mostly check object state directly.
std::vector<std::string>* g_trace = nullptr;

// Does nothing while no trace is set, so hooks that run after TearDown, such as those during the
// destruction of the world, write nowhere.
void Note(const std::string& s) {
    if (g_trace) g_trace->push_back(s);
}

// Records each hook as "tag.Hook"; the tag tells several probes apart within one trace.
class Probe : public Component {
    ENGINE_COMPONENT(Probe)
public:
    explicit Probe(std::string t = "p") : tag(std::move(t)) {}
    std::string tag;
    void Awake() override { Note(tag + ".Awake"); }
    void Start() override { Note(tag + ".Start"); }
    void Update() override { Note(tag + ".Update"); }
    void LateUpdate() override { Note(tag + ".Late"); }
    void OnEnable() override { Note(tag + ".OnEnable"); }
    void OnDisable() override { Note(tag + ".OnDisable"); }
    void OnDestroy() override { Note(tag + ".OnDestroy"); }
    // Records the name of the other side's object, so a test can see which pair met and who was
    // told.
    void OnContactBegin(TriggerVolume& other) override {
        Note(tag + ".Contact(" + other.gameObject().Name() + ")");
    }
};

// Creates a component in the middle of a frame update.
class Spawner : public Component {
    ENGINE_COMPONENT(Spawner)
public:
    bool done = false;
    void Update() override {
        // Without this guard each later frame would create another "late" object and the second
        // Step would not match its expected trace.
        if (done) return;
        done = true;
        Note("spawn");
        GetWorld().CreateObject("late").AddComponent<Probe>("late");
    }
};

class Killer : public Component {
    ENGINE_COMPONENT(Killer)
public:
    // Must be set before the first Update, which dereferences it without a check.
    GameObject* victim = nullptr;
    void Update() override {
        GetWorld().Destroy(*victim);
        // Written after the Destroy call returns, so hooks of the victim that follow this entry
        // prove that the teardown was put off.
        Note("destroy requested");
    }
};

class Thrower : public Component {
    ENGINE_COMPONENT(Thrower)
public:
    void Update() override { throw std::out_of_range("index 7 is out of range"); }
};

class SequenceHost : public Component {
    ENGINE_COMPONENT(SequenceHost)
public:
    // With wait false this runs to its end without suspending; with wait true the end comes one
    // frame later.
    Sequence Inner(bool wait) {
        Note("inner.begin");
        if (wait) co_await NextFrame();
        Note("inner.end");
    }
    Sequence Outer(bool innerWaits) {
        Note("outer.begin");
        co_await Inner(innerWaits);
        Note("outer.after");
    }
    // Takes n waits, with the end on the step after the last note: Frames(2) notes step 0 when
    // started, step 1 in the first frame and "frames.end" in the second.
    Sequence Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Note("frame-step " + std::to_string(i));
            co_await NextFrame();
        }
        Note("frames.end");
    }
    Sequence Seconds(float s) {
        Note("wait.begin");
        co_await WaitSeconds(s);
        Note("wait.end");
    }
    Sequence Throwing() {
        // Waiting first moves the throw out of StartSequence and into the world's Step.
        co_await NextFrame();
        throw std::runtime_error("broken step");
    }
};

// Members are destroyed in reverse order, so the world goes first, while the log capture and the
// trace still exist. TearDown has already cleared g_trace by then.
class Fixture : public ::testing::Test {
protected:
    void SetUp() override { g_trace = &trace; }
    void TearDown() override { g_trace = nullptr; }
    Probe* AddProbe(GameObject& o, const char* tag) { return o.AddComponent<Probe>(tag); }
    // Hands over the recorded events and leaves the trace empty, so a call whose result is ignored
    // simply discards set-up noise.
    std::vector<std::string> Take() { return std::exchange(trace, {}); }

    std::vector<std::string> trace;
    LogCapture log;
    World world;
};

using Lifecycle = Fixture;
using Sequences = Fixture;
using Handles = Fixture;

}  // namespace

TEST_F(Lifecycle, FrameOrderAndFirstFrameStep) {
    GameObject& a = world.CreateObject("a");
    AddProbe(a, "a");
    // Awake and OnEnable run inside AddComponent on an active object, before any Step; Start waits
    // for the first frame.
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    world.Step(0.1f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Start", "a.Update", "a.Late"}));
    world.Step(0.1f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Update", "a.Late"}));
}

TEST_F(Lifecycle, ObjectMadeDuringFrameStartsNextFrame) {
    world.CreateObject("s").AddComponent<Spawner>();
    world.Step(0.1f);
    // The new component wakes in the middle of the spawner's Update, yet gets neither Start,
    // Update nor LateUpdate in that frame.
    EXPECT_EQ(Take(), (std::vector<std::string>{"spawn", "late.Awake", "late.OnEnable"}));
    world.Step(0.1f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"late.Start", "late.Update", "late.Late"}));
}

TEST_F(Lifecycle, CreationStepWaitsForFirstActivation) {
    GameObject& parent = world.CreateObject("parent");
    // The parent is inactive before the child exists, so the probe is added to an object that is
    // not active in the hierarchy and its Awake is held back.
    parent.SetActive(false);
    GameObject& child = world.CreateObject("child", &parent);
    AddProbe(child, "c");
    EXPECT_TRUE(Take().empty());
    world.Step(0.1f);
    EXPECT_TRUE(Take().empty()) << "an inactive object gets no frame calls";
    parent.SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    parent.SetActive(false);
    parent.SetActive(true);
    // Awake belongs to the first activation; later switches of the parent give just the disable
    // and enable pair.
    EXPECT_EQ(Take(), (std::vector<std::string>{"c.OnDisable", "c.OnEnable"}));
    EXPECT_TRUE(child.ActiveInHierarchy());
    EXPECT_TRUE(child.ActiveSelf());
}

TEST_F(Lifecycle, ComponentEnableAndDisable) {
    GameObject& a = world.CreateObject("a");
    Probe* p = AddProbe(a, "a");
    world.Step(0.1f);
    Take();
    p->SetEnabled(false);
    world.Step(0.1f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnDisable"}));
    p->SetEnabled(true);
    world.Step(0.1f);
    // Enabling again does not repeat Start, which already ran in the first frame.
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnEnable", "a.Update", "a.Late"}));
}

TEST_F(Lifecycle, ExceptionInHookIsOneLineAndFrameGoesOn) {
    GameObject& bad = world.CreateObject("Root");
    GameObject& leaf = world.CreateObject("Leaf", &bad);
    leaf.AddComponent<Thrower>();
    // Created after the throwing object, so its hooks show whether the frame went on past the
    // exception.
    AddProbe(world.CreateObject("after"), "after");
    Take();
    world.Step(0.1f);
    // An ASSERT, because the next line indexes the first entry.
    ASSERT_EQ(log.Errors().size(), 1u);
    const std::string line = log.Errors()[0];
    EXPECT_NE(line.find("Thrower"), std::string::npos) << line;
    EXPECT_NE(line.find("Root/Leaf"), std::string::npos) << line;
    EXPECT_NE(line.find("index 7 is out of range"), std::string::npos) << line;
    EXPECT_EQ(Take(), (std::vector<std::string>{"after.Start", "after.Update", "after.Late"}));
}

TEST_F(Lifecycle, DestroyIsDeferredToFrameEnd) {
    GameObject& a = world.CreateObject("a");
    AddProbe(a, "a");
    AddProbe(world.CreateObject("child", &a), "child");
    world.Step(0.1f);
    Take();
    // The killer is created last, so both victims have already updated when it asks for the
    // destroy.
    world.CreateObject("k").AddComponent<Killer>()->victim = &a;
    world.Step(0.1f);
    auto t = Take();
    // The killer starts this frame; the victim still updates, then is torn down at the end.
    EXPECT_EQ(t, (std::vector<std::string>{"a.Update", "child.Update", "destroy requested", "a.Late",
                                           "child.Late", "a.OnDisable", "child.OnDisable",
                                           "child.OnDestroy", "a.OnDestroy"}));
    // The trace above also fixes the teardown order: OnDisable goes from parent to child,
    // OnDestroy from child to parent.
    EXPECT_EQ(world.FindObject("a"), nullptr);
}

TEST_F(Handles, ReadAsNoneAfterDestroy) {
    GameObject& a = world.CreateObject("a");
    Probe* p = AddProbe(a, "a");
    ObjectRef ref(&a);
    Handle<Probe> pref(p);
    // A handle to a derived component converts to a base handle, and As gets back one equal to the
    // original.
    Handle<Component> base = pref;
    EXPECT_TRUE(ref);
    EXPECT_EQ(base.As<Probe>(), pref);
    world.Destroy(a);  // outside a frame: at once
    EXPECT_FALSE(ref);
    EXPECT_FALSE(pref);
    EXPECT_TRUE(pref == nullptr);
    // Access through a dead handle throws instead of touching freed memory; the cast just discards
    // the value. From here on a and p are dangling, and the test reads the handles alone.
    EXPECT_THROW(static_cast<void>(pref->tag), MissingReferenceError);
    // A new object reusing the slot does not revive old handles.
    GameObject& b = world.CreateObject("b");
    EXPECT_FALSE(ref);
    EXPECT_TRUE(ObjectRef(&b));
}

TEST_F(Sequences, FirstStepRunsInsideStart) {
    auto* h = world.CreateObject("h").AddComponent<SequenceHost>();
    h->StartSequence(h->Frames(2));
    // StartSequence runs the body up to its first wait before it returns, so the first note is
    // there without a Step.
    EXPECT_EQ(Take(), (std::vector<std::string>{"frame-step 0"}));
    world.Step(0.1f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"frame-step 1"}));
    world.Step(0.1f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"frames.end"}));
    EXPECT_EQ(world.SequenceCount(), 0u);
}

TEST_F(Sequences, NestedSequenceThatEndsAtOnceContinuesWithoutAFrame) {
    auto* h = world.CreateObject("h").AddComponent<SequenceHost>();
    h->StartSequence(h->Outer(false));
    // Awaiting a sequence that finishes without a wait resumes the outer one within the same call.
    EXPECT_EQ(Take(), (std::vector<std::string>{"outer.begin", "inner.begin", "inner.end", "outer.after"}));
    h->StartSequence(h->Outer(true));
    EXPECT_EQ(Take(), (std::vector<std::string>{"outer.begin", "inner.begin"}));
    world.Step(0.1f);
    // When the inner sequence ends in a frame, the outer one carries on in that same frame, not
    // the next.
    EXPECT_EQ(Take(), (std::vector<std::string>{"inner.end", "outer.after"}));
}

TEST_F(Sequences, WaitSecondsUsesScaledTime) {
    auto* h = world.CreateObject("h").AddComponent<SequenceHost>();
    struct Case {
        float seconds, dt, scale;
        int frames;
    } cases[] = {{1.f, 1.f / 60.f, 1.f, 60}, {0.5f, 0.1f, 1.f, 5}, {1.f, 0.1f, 0.5f, 20}, {0.f, 0.1f, 1.f, 1}};
    for (const Case& c : cases) {
        world.SetTimeScale(c.scale);
        h->StartSequence(h->Seconds(c.seconds));
        Take();
        int frames = 0;
        // The limit turns a wait that does not end into a failed count instead of a hanging test.
        while (world.SequenceCount() > 0 && frames < 1000) {
            world.Step(c.dt);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << c.seconds << "s at dt " << c.dt << " scale " << c.scale;
        EXPECT_EQ(Take(), (std::vector<std::string>{"wait.end"}));
    }
}

TEST_F(Sequences, EndWithTheirObject) {
    GameObject& o = world.CreateObject("h");
    auto* h = o.AddComponent<SequenceHost>();
    h->StartSequence(h->Frames(5));
    world.Step(0.1f);
    // Deactivating the object ends its sequences for good; the two steps after it becomes active
    // again add nothing to the trace.
    o.SetActive(false);
    EXPECT_EQ(world.SequenceCount(), 0u);
    o.SetActive(true);
    world.Step(0.1f);
    world.Step(0.1f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"frame-step 0", "frame-step 1"}));

    h->StartSequence(h->Frames(5));
    world.Destroy(o);
    // Outside a frame the destroy is immediate and takes the running sequence with it, with no
    // Step needed.
    EXPECT_EQ(world.SequenceCount(), 0u);
}

TEST_F(Sequences, ExceptionEndsSequenceWithOneLogLine) {
    GameObject& o = world.CreateObject("host");
    auto* h = o.AddComponent<SequenceHost>();
    h->StartSequence(h->Throwing());
    world.Step(0.1f);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("broken step"), std::string::npos);
    EXPECT_NE(log.Errors()[0].find("SequenceHost"), std::string::npos);
    // The search is case-sensitive, so "SequenceHost" does not satisfy it; the object's own name
    // must be in the line.
    EXPECT_NE(log.Errors()[0].find("host"), std::string::npos);
    EXPECT_EQ(world.SequenceCount(), 0u);
}

TEST_F(Lifecycle, BeginContactOncePerNewOverlap) {
    GameObject& a = world.CreateObject("A");
    GameObject& b = world.CreateObject("B");
    AddProbe(a, "a");
    AddProbe(b, "b");
    auto* va = a.AddComponent<TriggerVolume>();
    b.AddComponent<TriggerVolume>();
    a.SetPosition({0, 0, 0});
    b.SetPosition({0.5f, 0, 0});
    // Empties the whole trace but returns the contact entries alone, so events from all steps
    // since the last call are counted together.
    auto contacts = [&] {
        std::vector<std::string> r;
        for (auto& s : Take())
            if (s.find("Contact") != std::string::npos) r.push_back(s);
        return r;
    };
    Take();
    world.Step(0.1f);
    // Both sides are told about the overlap, each with the other's name.
    EXPECT_EQ(contacts(), (std::vector<std::string>{"a.Contact(B)", "b.Contact(A)"}));
    world.Step(0.1f);
    EXPECT_TRUE(contacts().empty()) << "no event while the pair stays overlapping";
    va->SetEnabled(false);
    // One step runs with the volume off, so this covers a pause that lasts a frame, not a switch
    // off and on between two steps.
    world.Step(0.1f);
    va->SetEnabled(true);
    world.Step(0.1f);
    EXPECT_EQ(contacts().size(), 2u) << "a new begin after disable and enable";
    b.SetPosition({5, 0, 0});
    world.Step(0.1f);
    // 0.9 apart still overlaps for the default volumes, while the 5 used before separates them.
    b.SetPosition({0.9f, 0, 0});
    world.Step(0.1f);
    EXPECT_EQ(contacts().size(), 2u) << "a new begin after separating";
    a.SetActive(false);
    b.SetPosition({5, 0, 0});
    world.Step(0.1f);
    b.SetPosition({0, 0, 0});
    world.Step(0.1f);
    // B is active and has moved out and back in, but it gets no event either, since the other side
    // is inactive.
    EXPECT_TRUE(contacts().empty()) << "an inactive object gets no contacts";
}

namespace {
// Has one field for each case that cloning must handle: a reference into the template, one out of
// it, a component handle, a plain value and a field left undescribed.
class Holder : public Component {
    ENGINE_COMPONENT(Holder)
public:
    ObjectRef inside;
    ObjectRef outside;
    Handle<Holder> peer;
    int number = 0;
    int runtimeOnly = 0;
    // Cloning copies the fields listed here. runtimeOnly is left out, so a copy keeps its initial
    // 0; a new field that should survive cloning has to be added to this list.
    static void DescribeFields(Fields<Holder>& f) {
        f("inside", &Holder::inside);
        f("outside", &Holder::outside);
        f("peer", &Holder::peer);
        f("number", &Holder::number);
    }
};
}  // namespace

TEST_F(Handles, CloneRemapsReferencesInsideTheTemplate) {
    world.Types().Register<Holder>();
    world.Types().Register<Probe>();
    GameObject& outside = world.CreateObject("Outside");
    GameObject& tmpl = world.CreateTemplate("T");
    GameObject& child = world.CreateObject("Child", nullptr);
    child.SetParent(&tmpl, false);
    // Set after the reparenting, so the expected local position does not depend on what SetParent
    // did to it.
    child.SetLocalPosition({1, 2, 3});
    auto* root = tmpl.AddComponent<Holder>();
    auto* inner = child.AddComponent<Holder>();
    root->inside = ObjectRef(&child);
    root->outside = ObjectRef(&outside);
    root->peer = Handle<Holder>(inner);
    root->number = 42;
    root->runtimeOnly = 9;
    EXPECT_FALSE(child.ActiveInHierarchy()) << "templates never run";

    GameObject& copy = world.Instantiate(tmpl);
    auto* c = copy.GetComponent<Holder>();
    ASSERT_NE(c, nullptr);
    GameObject* copyChild = copy.Find("Child");
    ASSERT_NE(copyChild, nullptr);
    // References to objects inside the template are redirected to their counterparts in the copy,
    // while the one to "Outside" stays as it is.
    EXPECT_EQ(c->inside.Get(), copyChild);
    EXPECT_EQ(c->peer.Get(), copyChild->GetComponent<Holder>());
    EXPECT_EQ(c->outside.Get(), &outside);
    EXPECT_EQ(c->number, 42);
    EXPECT_EQ(c->runtimeOnly, 0) << "run-time fields start fresh";
    EXPECT_EQ(copyChild->LocalPosition(), (ca::Vec3{1, 2, 3}));
    EXPECT_TRUE(copyChild->ActiveInHierarchy());
    EXPECT_NE(copy.InstanceId(), tmpl.InstanceId());
}

TEST_F(Handles, ParentChangeKeepsWorldPose) {
    GameObject& p = world.CreateObject("p");
    p.SetPosition({10, 0, 0});
    p.SetLocalEulerAngles({0, 90, 0});
    p.SetLocalScale({2, 2, 2});
    GameObject& c = world.CreateObject("c");
    c.SetPosition({10, 0, 4});
    // Called without the second argument, SetParent keeps the world pose and works out new local
    // values.
    c.SetParent(&p);
    EXPECT_NEAR(c.Position().x, 10.f, 1e-4f);
    EXPECT_NEAR(c.Position().z, 4.f, 1e-4f);
    EXPECT_NEAR(c.LocalPosition().x, -2.f, 1e-4f) << "4 units along world z is -2 local x under a yaw of 90 and scale 2";
    c.SetParent(nullptr);
    EXPECT_NEAR(c.Position().z, 4.f, 1e-4f);
    EXPECT_NEAR(c.LossyScale().x, 1.f, 1e-4f);
    // Moving along the object's own forward raises world z from 4 to 5, which also shows that the
    // parent's yaw has not stuck to it.
    c.Translate({0, 0, 1});  // along its own forward
    EXPECT_NEAR(c.Position().z, 5.f, 1e-4f);
    c.SetForward({1, 0, 0});
    EXPECT_NEAR(c.Forward().x, 1.f, 1e-5f);
    c.LookAt(p);
    // c is at (10, 0, 5) and p at (10, 0, 0), so looking at p means facing -z.
    EXPECT_NEAR(c.Forward().z, -1.f, 1e-5f);
}
