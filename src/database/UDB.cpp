/*
 * Collects the tables of the schema model and walks a live database towards them. AddTabela
 * completes a table's indexes and keys, stores it and, where a journal trigger is due, notes what
 * the generator was given; CriarDB rebuilds those triggers, creates the driver and hands it
 * extras, tables, indexes and foreign keys phase by phase. The private steps share the driver in
 * m_sgdb and rely on CriarDB having set it. Several of them hold pointers into m_tabelas, so the
 * list must not change during the walk.
 */
#include "database/UDB.h"

#include "core/Exception.h"
#include "database/USGDB.h"

#include <QSet>

// The driver exists only once CriarDB has created one; a model that was merely built has nothing
// to finish.
TDB::~TDB()
{
    if (m_sgdb) {
        m_sgdb->Finish();
    }
}

// The hash gives a position rather than a pointer, so it stays right when m_tabelas grows and
// moves its elements.
TTabela *TDB::Tabela(const QString &nome)
{
    const auto it = m_porNome.constFind(nome.toCaseFolded());
    return it == m_porNome.cend() ? nullptr : &m_tabelas[*it];
}

TTabela &TDB::AddTabela(TTabela tabela, int ordemPrioridade, const TSQL *sqlAdicional, TSincronizacao sincronizar)
{
    // Filled in before the generator is called, so that it receives indexes and keys that already
    // name their table.
    for (TIndice &i : tabela.Indices) {
        if (i.Tabela.isEmpty()) {
            i.Tabela = tabela.Nome;
        }
    }
    for (TChaveEstrangeira &fk : tabela.ChavesEstrangeiras) {
        if (fk.TabelaDetalhe.isEmpty()) {
            fk.TabelaDetalhe = tabela.Nome;
        }
    }
    if (Sincronizar && ordemPrioridade > 0) {
        // Without the generator the table would silently stay out of the journal.
        if (!GeradorTriggers) {
            throw Exception(
                QStringLiteral("TDB.AddTabela:\rSem gerador de triggers para a tabela %1.").arg(tabela.Nome));
        }
        tabela.Extras << GeradorTriggers(tabela, ordemPrioridade, sincronizar, sqlAdicional);
        // The position lets refazerTriggers replace this very extra: a table that came with two
        // extras gets its trigger at index 2. The SQL is copied because the caller's pointer need
        // only live for this call, and temSql keeps "none given" apart from an empty TSQL.
        m_triggers << TTriggersDaTabela{tabela.Nome, tabela.Extras.size() - 1, ordemPrioridade,
                                        sincronizar, sqlAdicional != nullptr,  sqlAdicional ? *sqlAdicional : TSQL()};
    }
    const QString chave = tabela.Nome.toCaseFolded();
    // Must run before the append, while the size is still the index the new table will get: with
    // three tables stored, the fourth is entered as 3.
    if (!m_porNome.contains(chave)) { // the first of a name answers for it
        m_porNome.insert(chave, m_tabelas.size());
    }
    m_tabelas << std::move(tabela);
    return m_tabelas.last();
}

// Versions of 3, 5 and 2 give 10, so raising one table's version raises the sum.
int TDB::VersaoBD() const
{
    int soma = 0;
    for (const TTabela &t : m_tabelas) {
        soma += t.Versao;
    }
    return soma;
}

// Replaces each trigger extra in place instead of appending, so a second CriarDB adds no
// duplicates and the table's other extras keep their positions.
void TDB::refazerTriggers()
{
    for (const TTriggersDaTabela &g : std::as_const(m_triggers)) {
        TTabela *t = Tabela(g.tabela);
        if (t && g.extra < t->Extras.size()) {
            t->Extras[g.extra] = GeradorTriggers(*t, g.ordemPrioridade, g.sincronizar, g.temSql ? &g.sql : nullptr);
        }
    }
}

TExtras &TDB::AddExtra(const TExtras &extra)
{
    Extras << extra;
    return Extras.last();
}

void TDB::executarExtrasDoBanco(TOrdemExecucao ordem)
{
    // Two passes: the driver first gets the whole phase in one call, then the extras run one by
    // one in list order. The pointers refer to elements of Extras, which must stay unchanged until
    // the call is over.
    QList<const TExtras *> daVez;
    for (const TExtras &e : std::as_const(Extras)) {
        if (e.OrdemExecucao == ordem) {
            daVez << &e;
        }
    }
    m_sgdb->AnteciparConsultas(daVez);
    for (const TExtras &e : std::as_const(Extras)) {
        if (e.OrdemExecucao == ordem) {
            m_sgdb->ExecutaExtras(e);
        }
    }
}

void TDB::executarExtras(const QList<TExtras> &extras)
{
    // Takes the whole group, whatever OrdemExecucao its extras carry.
    QList<const TExtras *> todos;
    for (const TExtras &e : extras) {
        todos << &e;
    }
    m_sgdb->AnteciparConsultas(todos);
    for (const TExtras &e : extras) {
        m_sgdb->ExecutaExtras(e);
    }
}

void TDB::executarExtrasDasTabelas(TOrdemExecucao ordem)
{
    // Gathers across all tables before any extra runs, so the driver is told of the phase once and
    // not once per table.
    QList<const TExtras *> daVez;
    for (const TTabela &t : std::as_const(m_tabelas)) {
        for (const TExtras &e : t.Extras) {
            if (e.OrdemExecucao == ordem) {
                daVez << &e;
            }
        }
    }
    m_sgdb->AnteciparConsultas(daVez);
    for (const TTabela &t : std::as_const(m_tabelas)) {
        for (const TExtras &e : t.Extras) {
            if (e.OrdemExecucao == ordem) {
                m_sgdb->ExecutaExtras(e);
            }
        }
    }
}

void TDB::criarIndices(TIndexKind kind)
{
    // Read again on each call, because the foreign keys created between the two calls can bring
    // indexes of their own in MySQL.
    m_sgdb->RefreshIndices();
    for (const TTabela &t : std::as_const(m_tabelas)) {
        for (const TIndice &i : t.Indices) {
            if (i.IndexKind == kind) {
                m_sgdb->CriarIndice(i);
            }
        }
    }
}

QList<const TTabela *> TDB::ordemDeCriacao() const
{
    // Model order, except that a table waits for the model's tables its foreign keys reference,
    // so that a new table can take its keys in its CREATE. Where keys go round in a circle the
    // first waiting table goes on, and the keys that find no table yet are added later.
    QList<const TTabela *> ordem;
    QList<const TTabela *> restantes;
    QSet<QString> doModelo;
    for (const TTabela &t : m_tabelas) {
        restantes << &t;
        doModelo.insert(t.Nome.toLower());
    }
    QSet<QString> feitas;
    // A table that references itself, or one outside the model, does not wait for that reference;
    // otherwise it would never become ready.
    const auto pronta = [&](const TTabela *t) {
        for (const TChaveEstrangeira &fk : t->ChavesEstrangeiras) {
            const QString mestre = fk.TabelaMestre.toLower();
            if (mestre != t->Nome.toLower() && doModelo.contains(mestre) && !feitas.contains(mestre)) {
                return false;
            }
        }
        return true;
    };
    // Each round searches from the front again, which keeps the model order among ready tables. If
    // A references B and B references C, the list A, B, C comes out as C, B, A.
    while (!restantes.isEmpty()) {
        qsizetype i = 0;
        while (i < restantes.size() && !pronta(restantes[i])) {
            ++i;
        }
        // No table is ready, so the keys form a circle; taking the first one shortens the list and
        // guarantees that the loop ends.
        if (i == restantes.size()) {
            i = 0;
        }
        feitas.insert(restantes[i]->Nome.toLower());
        ordem << restantes.takeAt(i);
    }
    return ordem;
}

void TDB::CriarDB()
{
    try {
        // Triggers and key extras are built before a driver is created, so a generator that raises
        // stops the run before any of the phases below.
        refazerTriggers();
        const QList<QList<TExtras>> chaves = GeradorChaves ? GeradorChaves(m_tabelas) : QList<QList<TExtras>>();
        if (m_sgdb) {
            // A repeated CriarDB closes the driver of the previous run before replacing it.
            m_sgdb->Finish();
            m_sgdb.reset();
        }
        if (TipoBD == bdMySQL) {
            auto driver = Conexao
                              ? std::make_shared<TMysql>(*Conexao, Eventos)
                              : std::make_shared<TMysql>(Host, Usuario, Senha, static_cast<quint16>(Porta), Eventos);
            m_sgdb = driver;
        }
        m_sgdb->SetVersaoBD(VersaoBD());
        m_sgdb->SetSincronizar(Sincronizar);
        m_sgdb->SetEsperaBloqueio(SegundosEsperaBloqueio);

        m_sgdb->CriarDB(Nome);

        executarExtrasDoBanco(oeAntesDasTabelas);
        executarExtrasDasTabelas(oeAntesDasTabelas);

        // Comes after the first extras, so that it sees what they changed.
        m_sgdb->RefreshTabelasCampos();
        for (const TTabela *t : ordemDeCriacao()) {
            m_sgdb->CriarTabela(*t);
        }

        executarExtrasDoBanco(oeDepoisDasTabelas);
        executarExtrasDasTabelas(oeDepoisDasTabelas);

        // From here on the tables' extras run before the database's, the reverse of the two phases
        // above.
        executarExtrasDasTabelas(oeAntesDasFK);
        executarExtrasDoBanco(oeAntesDasFK);

        // Unique indexes precede the foreign keys because a key in MySQL needs an index on the
        // columns it references.
        criarIndices(ikUnique);

        // Keys may already have been created along with their tables, so the driver reads them
        // again before going through the list.
        m_sgdb->RefreshFK();
        for (const TTabela &t : std::as_const(m_tabelas)) {
            for (const TChaveEstrangeira &fk : t.ChavesEstrangeiras) {
                m_sgdb->CriarChaveEstrangeira(fk);
            }
        }

        criarIndices(ikIndex);

        executarExtrasDasTabelas(oeDepoisDasFK);
        executarExtrasDoBanco(oeDepoisDasFK);

        for (const QList<TExtras> &grupo : chaves) {
            executarExtras(grupo);
        }
        executarExtrasDasTabelas(oePorUltimo);
        executarExtrasDoBanco(oePorUltimo);
    } catch (const Exception &e) {
        // The driver stays in m_sgdb after a failure; the destructor or the next CriarDB finishes
        // it.
        Exception::raiseWithPrefix(QStringLiteral("TDB.CriarDB:"), e.message());
    } catch (const std::exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("TDB.CriarDB:"), QString::fromUtf8(e.what()));
    }
}
