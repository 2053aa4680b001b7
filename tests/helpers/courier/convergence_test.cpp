// Everybody ends with the same marks, whatever people do and whatever happens to what they send: none is
// lost, none is doubled, and no words are lost that nobody saw and replaced.
#include "helpers/courier/nats_carrier.h"
#include "tests/helpers/courier/nats_server.h"
#include "tests/helpers/courier/people.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <numeric>
#include <set>
#include <vector>

using tests::Reviewer;

namespace
{

int number(const char *variable, int fallback)
{
    const int given = qEnvironmentVariableIntValue(variable);
    return given > 0 ? given : fallback;
}

/// Two to as many as are wanted.
int peopleOf(int seed, int most)
{
    return 2 + seed % (number("QUILLNOTE_PEOPLE", most) - 1);
}

/// Words are "w17": each is typed once.
std::set<QString> wordsOf(const QStringList &marks)
{
    static const QRegularExpression word(QStringLiteral("\\bw\\d+\\b"));
    std::set<QString> words;
    for (const QString &mark : marks) {
        for (auto each = word.globalMatch(mark); each.hasNext();)
            words.insert(each.next().captured());
    }
    return words;
}

struct Counts {
    std::map<QString, int> done;
    int marks = 0, copies = 0;
};

/// One seed: people who work at random, and what they do to the words.
class Session
{
public:
    Session(const QString &folder, const tests::OpenCarrier &openCarrier, unsigned seed, int people,
            Counts &counts)
        : m_folder(folder), m_random(seed), m_counts(counts)
    {
        for (int i = 0; i < people; ++i) {
            const QString name = QStringLiteral("p%1").arg(i);
            m_people.push_back(std::make_unique<Reviewer>(folder + u'/' + name, openCarrier, name, m_random));
        }
    }

    /// The first one switches on, saves, and hands out copies.
    void begin(const QByteArray &drawing)
    {
        tests::writeFile(m_folder + QStringLiteral("/p0/plan.dxf"), drawing);
        m_people[0]->open();
        for (int i = 0; i < 3; ++i)
            create(*m_people[0]);
        m_people[0]->switchOn();
        m_people[0]->save();
        for (std::size_t i = 1; i < m_people.size(); ++i) {
            QFile::copy(m_folder + QStringLiteral("/p0/plan.dxf"),
                        m_folder + QStringLiteral("/p%1/plan.dxf").arg(i));
            m_people[i]->open();
            m_people[i]->switchOn();
        }
    }

    void work(int steps)
    {
        for (int i = 0; i < steps; ++i)
            step(*m_people[m_random() % m_people.size()]);
    }

    /// Everything is delivered: nothing has moved for a while.
    void settle(int quietMilliseconds)
    {
        for (const auto &person : m_people)
            person->connection().isAway = person->connection().isBad = false;
        QElapsedTimer quiet;
        quiet.start();
        for (int busyRounds = 0; quiet.elapsed() <= quietMilliseconds;) {
            bool moved = false;
            for (const auto &person : m_people) {
                moved |= person->carry();
                person->sit();
                const std::set<QString> before = wordsOf(tests::marksOf(person->database()));
                moved |= person->take();
                trace(*person, QStringLiteral("settles"), before);
            }
            if (!moved)
                continue;
            quiet.start();
            ASSERT_LT(++busyRounds, 1000) << "changes go round and round";
        }
    }

    void compare()
    {
        m_people[0]->sit();
        const QStringList first = tests::marksOf(m_people[0]->database());
        for (const auto &person : m_people) {
            person->sit();
            const QStringList marks = tests::marksOf(person->database());
            EXPECT_EQ(marks.join(u'\n'), first.join(u'\n')) << qPrintable(person->name());
            std::set<QString> guids;
            for (const QString &mark : marks)
                EXPECT_TRUE(guids.insert(mark.section(u' ', 0, 0)).second) << "doubled: " << qPrintable(mark);
        }
        const std::set<QString> words = wordsOf(first);
        for (const QString &word : m_typed)
            EXPECT_TRUE(words.contains(word) || m_replaced.contains(word)) << "lost: " << qPrintable(word);
        if (testing::Test::HasFailure())
            std::fprintf(stderr, "the first one's marks:\n%s\n", qPrintable(first.join(u'\n')));
        m_counts.marks += int(first.size());
        m_counts.copies += int(std::ranges::count_if(
            first, [](const QString &mark) { return !mark.endsWith(QStringLiteral(" 0")); }));
    }

    ~Session()
    {
        for (const auto &person : m_people)
            person->kill();
    }

private:
    QString newWord()
    {
        const QString word = QStringLiteral("w%1").arg(++m_words);
        m_typed.insert(word);
        return word;
    }

    void create(Reviewer &person)
    {
        NewMark request;
        request.corner1 = {double(m_random() % 1000), double(m_random() % 1000), 0};
        request.corner2 = request.corner1 + AcGeVector3d(20, 10, 0);
        request.reviewerName = person.name();
        request.opinionText = newWord();
        const AcDbUndoGroup group(person.database(), QStringLiteral("create"));
        createMark(person.database(), request);
    }

    template <class Change>
    void changeSome(Reviewer &person, Change change)
    {
        const auto marks = collectMarks(person.database()).ids;
        if (marks.empty())
            return;
        const AcDbUndoGroup group(person.database(), QStringLiteral("change"));
        const AcDbObjectPointer<QuillnoteObj3> mark(marks[m_random() % marks.size()], AcDb::kForWrite);
        change(*mark);
    }

    /// What somebody does who sees what he does it to: words that go were meant to go.
    template <class Deed>
    void asPerson(Reviewer &person, Deed deed)
    {
        const std::set<QString> before = wordsOf(tests::marksOf(person.database()));
        deed();
        const std::set<QString> after = wordsOf(tests::marksOf(person.database()));
        std::ranges::set_difference(before, after, std::inserter(m_replaced, m_replaced.end()));
    }

    void doSomething(Reviewer &person, const QString &deed)
    {
        if (deed == u"create")
            create(person);
        else if (deed == u"edit")
            changeSome(person, [&](QuillnoteObj3 &mark) { mark.suggestionContent = newWord(); });
        else if (deed == u"answer")
            changeSome(person, [&](QuillnoteObj3 &mark) { mark.feedbackContent = newWord(); });
        else if (deed == u"drag")
            changeSome(person, [&](QuillnoteObj3 &mark) {
                mark.transformBy(AcGeMatrix3d::translation({double(m_random() % 50), 1, 0}));
            });
        else if (deed == u"erase")
            changeSome(person, [](QuillnoteObj3 &mark) { mark.erase(); });
        else if (deed == u"undo")
            AuthoringTest::run(QStringLiteral("U"));
        else if (deed == u"save")
            person.save();
    }

    void reopen(Reviewer &person)
    {
        person.kill();
        person.open();
        person.switchOn();
    }

    void step(Reviewer &person)
    {
        static const QStringList deeds{
            QStringLiteral("create"), QStringLiteral("create"), QStringLiteral("edit"),
            QStringLiteral("edit"),   QStringLiteral("answer"), QStringLiteral("answer"),
            QStringLiteral("drag"),   QStringLiteral("erase"),  QStringLiteral("undo"),
            QStringLiteral("save"),   QStringLiteral("away"),   QStringLiteral("kill")};
        person.sit();
        const unsigned what = m_random() % 40;
        const QString deed = what < unsigned(deeds.size()) ? deeds[what]
                             : what % 2 == 0               ? QStringLiteral("carry")
                                                           : QStringLiteral("take");
        const std::set<QString> before = wordsOf(tests::marksOf(person.database()));
        perform(person, deed);
        trace(person, deed, before);
    }

    /// QUILLNOTE_TRACE=1 tells what happened to the words.
    static void trace(const Reviewer &person, const QString &deed, const std::set<QString> &before)
    {
        if (!qEnvironmentVariableIsSet("QUILLNOTE_TRACE"))
            return;
        QString line = person.name() + u' ' + deed;
        const std::set<QString> after = wordsOf(tests::marksOf(person.database()));
        for (const QString &word : before)
            line += after.contains(word) ? QString() : QStringLiteral(" -") + word;
        for (const QString &word : after)
            line += before.contains(word) ? QString() : QStringLiteral(" +") + word;
        std::fprintf(stderr, "%s\n", qPrintable(line));
    }

    void perform(Reviewer &person, const QString &deed)
    {
        ++m_counts.done[deed];
        if (deed == u"carry")
            person.carry();
        else if (deed == u"take")
            person.take();
        else if (deed == u"away")
            person.connection().isAway = !person.connection().isAway;
        else if (deed == u"kill")
            reopen(person);
        else
            asPerson(person, [&] { doSomething(person, deed); });
    }

    QString m_folder;
    std::mt19937 m_random;
    Counts &m_counts;
    std::vector<std::unique_ptr<Reviewer>> m_people;
    std::set<QString> m_typed, m_replaced;
    int m_words = 0;
};

} // namespace

struct Convergence : AuthoringTest {
    // Files are flushed to the disk all the time; in memory that takes none.
    QTemporaryDir folder{QDir(QStringLiteral("/dev/shm")).exists()
                             ? QStringLiteral("/dev/shm/quillnote-XXXXXX")
                             : QStringLiteral("quillnote-XXXXXX")};
    Counts counts;

    QByteArray emptyDrawing() const
    {
        const QString path = folder.filePath(QStringLiteral("empty.dxf"));
        acDocManager()->newDocument();
        EXPECT_TRUE(acDocManager()->saveDocument(curDoc(), path).ok());
        acDocManager()->closeDocument(curDoc());
        return tests::readFile(path);
    }

    /// `disturb` comes in the middle of the work.
    void work(unsigned seed, int people, int steps, const tests::OpenCarrier &openCarrier,
              const std::function<void()> &disturb = {}, int quietMilliseconds = 0)
    {
        const QString home = folder.filePath(QString::number(seed));
        {
            Session session(home, openCarrier, seed, people, counts);
            session.begin(emptyDrawing());
            session.work(steps / 2);
            if (disturb)
                disturb();
            session.work(steps - steps / 2);
            session.settle(quietMilliseconds);
            session.compare();
        }
        QDir(home).removeRecursively();
        ASSERT_FALSE(HasFailure()) << "seed " << seed << ", " << people << " people";
    }

    void printCounts(const char *carrier, int seeds) const
    {
        std::string table = std::string(carrier) + ": seeds " + std::to_string(seeds) +
                            ", marks at the end " + std::to_string(counts.marks) + ", of them copies " +
                            std::to_string(counts.copies);
        for (const auto &[deed, times] : counts.done)
            table += ", " + deed.toStdString() + " " + std::to_string(times);
        std::printf("%s\n", table.c_str());
    }
};

TEST_F(Convergence, EverybodyEndsWithTheSameMarksAndNoWordsAreLost)
{
    const int first = number("QUILLNOTE_FIRST_SEED", 1);
    std::vector<int> seeds(std::size_t(number("QUILLNOTE_SEEDS", 12)));
    std::iota(seeds.begin(), seeds.end(), first);
    // Changes that wait behind one that must not overtake anybody: both failed once.
    if (!qEnvironmentVariableIsSet("QUILLNOTE_FIRST_SEED"))
        seeds.insert(seeds.end(), {53, 88});
    for (const int seed : seeds) {
        if (HasFailure())
            break;
        const QString share = folder.filePath(QStringLiteral("share%1").arg(seed));
        QDir().mkpath(share);
        work(unsigned(seed), peopleOf(seed, 5), number("QUILLNOTE_STEPS", 60), tests::openFolder(share));
        QDir(share).removeRecursively();
    }
    printCounts("shared folder", int(seeds.size()));
}

// The earlier program had taken the state that won, and is handed its own words beside it.
TEST_F(Convergence, AProgramThatStartsAgainTakesNothingThatWasMeantForTheEarlierOne)
{
    std::mt19937 unused;
    const tests::OpenCarrier share = tests::openFolder(folder.path());
    Reviewer ann(folder.filePath(QStringLiteral("ann")), share, QStringLiteral("ann"), unused);
    Reviewer bob(folder.filePath(QStringLiteral("bob")), share, QStringLiteral("bob"), unused);
    const QString plan = folder.filePath(QStringLiteral("ann/plan.dxf"));
    tests::writeFile(plan, emptyDrawing());
    const auto say = [](Reviewer &person, const char *words) {
        person.sit();
        const AcDbUndoGroup group(person.database(), QStringLiteral("change"));
        const AcDbObjectPointer<QuillnoteObj3> mark(collectMarks(person.database()).ids.at(0),
                                                    AcDb::kForWrite);
        mark->suggestionContent = QString::fromLatin1(words);
    };
    const auto begin = [](Reviewer &person) {
        person.connection().isBad = false;
        person.open();
        person.switchOn();
    };
    begin(ann);
    createMark(ann.database(), NewMark());
    ann.save();
    QFile::copy(plan, folder.filePath(QStringLiteral("bob/plan.dxf")));
    begin(bob);
    say(ann, "hers");
    ann.save();
    say(bob, "his");
    ann.carry();
    bob.carry();
    while (ann.carry() && !tests::marksOf(ann.database()).front().contains(QStringLiteral("his")))
        ann.take();
    ann.carry(); // Lays her words down as a mark of their own.
    ann.kill();
    begin(ann);
    ann.take();
    for (bool moved = true; moved;) {
        moved = false;
        for (Reviewer *const person : {&ann, &bob})
            moved |= person->carry() | person->take();
    }
    for (Reviewer *const person : {&ann, &bob}) {
        const QString marks = tests::marksOf(person->database()).join(u'\n');
        EXPECT_TRUE(marks.contains(QStringLiteral("hers")) && marks.contains(QStringLiteral("his")))
            << qPrintable(marks);
        person->kill();
    }
}

// With a server ------------------------------------------------------------------------------------------

/// Longer than the server waits before it sends again what a killed courier did not confirm.
static constexpr int kServerSendsAgain = 6500;

struct ServerTest : Convergence {
    void SetUp() override
    {
        if (!tests::NatsServer::isInstalled())
            GTEST_SKIP() << "nats-server is not installed";
    }
    static tests::OpenCarrier openAt(const QString &place)
    {
        return [place](const courier::Ledger &ledger, const QString &name, courier::Knowledge knowledge) {
            auto opened = courier::NatsCarrier::open(place, ledger.sender(), name, std::move(knowledge));
            EXPECT_TRUE(opened.ok());
            return *std::move(opened);
        };
    }
};

TEST_F(ServerTest, EverybodyEndsWithTheSameMarksThoughTheServerIsKilled)
{
    tests::NatsServer server(folder.path());
    const int seeds = number("QUILLNOTE_SERVER_SEEDS", 1);
    const int first = number("QUILLNOTE_FIRST_SEED", 1);
    for (int seed = first; seed < first + seeds && !HasFailure(); ++seed) {
        work(
            unsigned(seed), peopleOf(seed, 3), 40,
            openAt(server.place(QStringLiteral("project%1").arg(seed))), [&server] { server.killAndStart(); },
            kServerSendsAgain);
    }
    printCounts("server", seeds);
}

TEST_F(ServerTest, ASecureServerLetsInWhoHasACredentialsFileThatIsHisAlone)
{
    const tests::NatsServer server(folder.path(), tests::NatsServer::Security::tlsAndLogin);
    const QString login = folder.filePath(QStringLiteral("ann.login"));
    tests::writeFile(login, "ann\nsecret\n");
    const auto open = [&](const QString &place) {
        const courier::Knowledge nothing{[](const QString &, const courier::Stamp &) { return false; },
                                         [](const QString &, const courier::Stamp &) { return false; }};
        return courier::NatsCarrier::open(place, QStringLiteral("aaaaaaaa"), QStringLiteral("ann"), nothing);
    };
    const auto publishes = [&](const QString &place) {
        const auto opened = open(place);
        return opened.ok() && (*opened)->publish(QString(32, u'd'), QString(32, u'1'), "mark", 0).ok();
    };
    const QString secure = server.place(QStringLiteral("p")) + QStringLiteral("?ca=") + server.authority();
    QFile::setPermissions(login, QFile::ReadOwner | QFile::ReadOther);
    EXPECT_FALSE(open(secure + QStringLiteral("&creds=") + login).ok());
    QFile::setPermissions(login, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_FALSE(open(QStringLiteral("tls://ann:secret@localhost/p")).ok());
    EXPECT_TRUE(publishes(secure + QStringLiteral("&creds=") + login));
    EXPECT_FALSE(publishes(secure)) << "without a login";
    EXPECT_FALSE(publishes(server.place(QStringLiteral("p")) + QStringLiteral("?creds=") + login))
        << "a server that nobody vouches for";
}
