// Table access against the real server: the generated select, reading rows into lists, filters,
// and posting objects by state, with the failures that must not pass for success.
#include "ConexaoTeste.h"
#include "core/Blo.Diferenca.h"
#include "core/DateHelpers.h"
#include "core/uBLO.h"

#include <QLocale>
#include <QSqlError>
#include <gtest/gtest.h>

namespace Teste_uBLO {

namespace {

// A table without required columns, so that a bare object can be inserted.
class TNotaTesteDto : public TDto
{
public:
    TInt64Field IdNota{this, "idNota", "Código", TKeyField::AutoInc, 0};
    TStringField Texto{this, "texto", "Texto", TKeyField::Normal, "", 40};
    TIntegerField Qtde{this, "qtde", "Qtde", TKeyField::Normal, 0};
    TBooleanField Ativo{this, "ativo", "Ativo", TKeyField::Normal, false};
    TStringField Extra{this, "extra", "Extra", TKeyField::ForeignField, "", 40};
    TIntegerField Calculo{this, "calculo", "Cálculo", TKeyField::Calculated, 0};

    QString GetTableName() const override { return QStringLiteral("notas"); }
    std::unique_ptr<TDto> Create() const override { return std::make_unique<TNotaTesteDto>(); }
};

class TNotaTesteBlo : public TBLO<TNotaTesteDto>
{
public:
    explicit TNotaTesteBlo(TConector *c) : TBLO<TNotaTesteDto>(c) { CreateRegistro(); }
    // Delivers the foreign column as an entity does, from a join.
    QStringList GetDefaultSelect() override
    {
        QStringList lines = TBLO<TNotaTesteDto>::GetDefaultSelect();
        lines.insert(1, QStringLiteral("  UPPER(notas.texto) AS extra,"));
        return lines;
    }
};

// A key of two columns given by the caller.
class TChaveTesteDto : public TDto
{
public:
    TIntegerField Loja{this, "loja", "Loja", TKeyField::PrimaryKey, 0};
    TStringField Codigo{this, "codigo", "Código", TKeyField::PrimaryKey, "", 10};
    TStringField Nome{this, "nome", "Nome", TKeyField::Normal, "", 40};

    QString GetTableName() const override { return QStringLiteral("chaves"); }
    std::unique_ptr<TDto> Create() const override { return std::make_unique<TChaveTesteDto>(); }
};

class TChaveTesteBlo : public TBLO<TChaveTesteDto>
{
public:
    explicit TChaveTesteBlo(TConector *c) : TBLO<TChaveTesteDto>(c) { CreateRegistro(); }
};

QVariant Scalar(TConexao &c, const QString &sql)
{
    QSqlQuery q(c.Db());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return q.next() ? q.value(0) : QVariant();
}

void RunSql(TConexao &c, const QString &sql)
{
    QSqlQuery q(c.Db());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

} // namespace

class BLOTest : public ConexaoFixture
{
protected:
    void prepare() override
    {
        TestDb::Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS configuracoes (grupo VARCHAR(50) NOT NULL, "
                                    "chave VARCHAR(50) NOT NULL, valor VARCHAR(500), PRIMARY KEY (grupo, chave))"));
        // The next key of a table on this server: its next auto-increment value, raised until
        // it belongs to this server's share of the keys.
        TestDb::Exec(QStringLiteral(
            "CREATE FUNCTION IF NOT EXISTS getId(pTabela VARCHAR(64)) RETURNS BIGINT READS SQL DATA "
            "BEGIN DECLARE n BIGINT; DECLARE qtde INT; DECLARE idserv INT; "
            "SET qtde = COALESCE((SELECT valor FROM configuracoes WHERE grupo = 'MYSQL' AND chave = 'QTDESERV'), 1); "
            "SET idserv = COALESCE((SELECT valor FROM configuracoes WHERE grupo = 'MYSQL' AND chave = 'IDSERV'), 1); "
            "SET n = COALESCE((SELECT AUTO_INCREMENT FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
            "AND TABLE_NAME = pTabela), 1); "
            "WHILE qtde > 1 AND MOD(n - idserv, qtde) <> 0 DO SET n = n + 1; END WHILE; "
            "RETURN n; END"));
        TestDb::Exec(
            QStringLiteral("CREATE TABLE IF NOT EXISTS diferenca (idDiferenca BIGINT UNSIGNED NOT NULL AUTO_INCREMENT, "
                           "idPessoa INT UNSIGNED NOT NULL, dtBase DATE NULL, tipo VARCHAR(1) NULL, "
                           "vValor DECIMAL(10,3) UNSIGNED NULL DEFAULT 0, historico VARCHAR(100) NULL DEFAULT '0', "
                           "PRIMARY KEY (idDiferenca))"));
        TestDb::Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS notas (idNota BIGINT NOT NULL AUTO_INCREMENT, "
                                    "texto VARCHAR(40) NULL, qtde INT NULL, ativo VARCHAR(1) NULL, "
                                    "PRIMARY KEY (idNota))"));
        TestDb::Exec(
            QStringLiteral("CREATE TABLE IF NOT EXISTS chaves (loja INT NOT NULL, codigo VARCHAR(10) NOT NULL, "
                           "nome VARCHAR(40) NULL, PRIMARY KEY (loja, codigo))"));
        TestDb::Exec(QStringLiteral("TRUNCATE TABLE diferenca"));
        TestDb::Exec(QStringLiteral("TRUNCATE TABLE notas"));
        TestDb::Exec(QStringLiteral("TRUNCATE TABLE chaves"));
        TestDb::Exec(QStringLiteral("DELETE FROM configuracoes"));
        TestDb::Exec(
            QStringLiteral("INSERT INTO diferenca (idDiferenca, idPessoa, dtBase, tipo, vValor, historico) VALUES "
                           "(1, 10, '2024-02-29', 'C', 10.5, 'D''Ávila'), (2, 10, NULL, 'D', 9, NULL), "
                           "(3, 11, '2024-03-01', 'C', 100.25, 'D''Ávila e mais')"));
    }
    void SetUp() override
    {
        REQUIRE_TEST_DB();
        ConexaoFixture::SetUp();
    }
};

TEST_F(BLOTest, DefaultSelectListsTheColumnsOfTheClass)
{
    TDiferencaBlo blo(conexao.get());
    const QStringList expected{"SELECT",
                               "  diferenca.idDiferenca,",
                               "  diferenca.idPessoa,",
                               "  diferenca.dtBase,",
                               "  diferenca.tipo,",
                               "  diferenca.vValor,",
                               "  diferenca.historico",
                               "FROM diferenca"};
    EXPECT_EQ(blo.GetDefaultSelect(), expected);
    // Foreign and calculated fields are no columns of the table.
    TNotaTesteBlo notas(conexao.get());
    EXPECT_EQ(notas.TBLO<TNotaTesteDto>::GetDefaultSelect().join('|'),
              "SELECT|  notas.idNota,|  notas.texto,|  notas.qtde,|  notas.ativo|FROM notas");
}

TEST_F(BLOTest, SelectAllLoadsRowsReadyWithNullColumnsLeftAsBuilt)
{
    TDiferencaBlo blo(conexao.get());
    const TReturnObjLst<TDiferencaDto> r = blo.SelectAll();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    ASSERT_EQ(r.Value->Count(), 3);
    TDiferencaDto *first = r.Value->Find("idDiferenca", 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->State(), TState::Ready);
    EXPECT_EQ(first->IdPessoa.Value(), 10);
    EXPECT_EQ(first->DtBase.Value(), QDate(2024, 2, 29));
    EXPECT_EQ(first->VValor.Value(), Currency::fromSql("10.5"));
    EXPECT_EQ(first->Historico.Value(), "D'Ávila");
    EXPECT_EQ(first->VValor.RecordedValue(), first->VValor.Value());
    TDiferencaDto *second = r.Value->Find("idDiferenca", 2);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->DtBase.IsNull());
    EXPECT_TRUE(second->Historico.IsNull());
    EXPECT_FALSE(second->VValor.IsNull());
    EXPECT_EQ(r.Value->FDMenTable(), nullptr);

    blo.SetCreateDataSet(true);
    const TReturnObjLst<TDiferencaDto> mirrored = blo.SelectAll();
    ASSERT_NE(mirrored.Value->FDMenTable(), nullptr);
    EXPECT_EQ(mirrored.Value->FDMenTable()->rowCount(), 3);
}

TEST_F(BLOTest, OneRowOfABoundSelect)
{
    TDiferencaBlo blo(conexao.get());
    struct Case
    {
        int idPessoa;
        bool erro;
        qint64 id; // 0: no value
    };
    const Case cases[] = {{11, false, 3}, {99, false, 0}, {10, true, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.idPessoa);
        QStringList sql = blo.GetDefaultSelect();
        sql << "WHERE idPessoa = :idPessoa";
        const TReturnCustom<TDiferencaDto> r = blo.GetOneParams(sql, {TFilterPair(":idPessoa", c.idPessoa)});
        EXPECT_EQ(c.erro, r.HasError);
        EXPECT_EQ(c.id != 0, bool(r.Value));
        if (r.Value) {
            EXPECT_EQ(c.id, r.Value->IdDiferenca.Value());
            EXPECT_EQ(TState::Ready, r.Value->State());
        }
        EXPECT_EQ(c.erro ? QStringLiteral("A quantidade de registros de diferenca encontrada diverge de um.")
                         : QString(),
                  r.Mensage);
    }
}

TEST_F(BLOTest, FiltersRenderTheirValuesAsLiterals)
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    TDiferencaBlo blo(conexao.get());
    struct Case
    {
        const char *column;
        QVariant value;
        QList<qint64> ids;
    };
    const Case cases[] = {
        {"historico", QStringLiteral("D'Ávila"), {1}},
        {"diferenca.idPessoa", 10, {1, 2}},
        {"idDiferenca", qlonglong(3), {3}},
        {"vValor", 10.5, {1}},
        {"vValor", QVariant::fromValue(Currency::fromSql("100.25")), {3}},
        {"tipo", QChar('D'), {2}},
        {"historico", QStringLiteral("x' OR '1'='1"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        const TReturnObjLst<TDiferencaDto> r = blo.SelectBy(QString::fromUtf8(c.column), c.value);
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        QList<qint64> ids;
        for (const TDiferencaDto *d : *r.Value) {
            ids << d->IdDiferenca.Value();
        }
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.ids);
    }
    QLocale::setDefault(QLocale::c());

    // By fields and by pairs: every condition applies.
    TDiferencaDto filtro;
    filtro.IdPessoa.SetValue(10);
    filtro.Tipo.SetValue("D");
    const TReturnObjLst<TDiferencaDto> byFields =
        blo.SelectBy(QList<const TBaseField *>{&filtro.IdPessoa, &filtro.Tipo});
    ASSERT_FALSE(byFields.HasError) << byFields.Mensage.toStdString();
    ASSERT_EQ(byFields.Value->Count(), 1);
    EXPECT_EQ(byFields.Value->First()->IdDiferenca.Value(), 2);
    filtro.DtBase.SetValue(QDate(2024, 3, 1));
    const TReturnObjLst<TDiferencaDto> byDate = blo.SelectBy(filtro.DtBase);
    ASSERT_EQ(byDate.Value->Count(), 1);
    EXPECT_EQ(byDate.Value->First()->IdDiferenca.Value(), 3);
}

TEST_F(BLOTest, FiltersThatCannotRunReportWithoutAList)
{
    TDiferencaBlo blo(conexao.get());
    struct Case
    {
        std::function<TReturnObjLst<TDiferencaDto>()> select;
        const char *mensage;
    };
    const Case cases[] = {
        {[&] { return blo.SelectBy(QStringLiteral("  "), 1); }, "Informe o nome do campo."},
        {[&] { return blo.SelectBy(QStringLiteral("idPessoa"), QVariant()); }, "Informe o valor do filtro."},
        {[&] { return blo.SelectBy(QList<const TBaseField *>{}); }, "Informe no mínimo um filtro."},
        {[&] { return blo.SelectBy(QList<TFilterPair>{}); }, "Informe no mínimo um filtro."},
        {[&] { return blo.SelectBy(QStringLiteral("tipo"), true); }, "O filtro de tipo aceita apenas número ou texto."},
        {[&] { return blo.SelectBy(QStringLiteral("dtBase"), QDate(2024, 1, 1)); },
         "O filtro de dtBase aceita apenas número ou texto."},
        {[&] {
             return blo.SelectBy(QList<TFilterPair>{{"idPessoa", 10}, {"tipo", QVariant()}});
         },
         "O filtro de tipo aceita apenas número ou texto."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mensage);
        const TReturnObjLst<TDiferencaDto> r = c.select();
        EXPECT_TRUE(r.HasError);
        EXPECT_EQ(r.Mensage, QString::fromUtf8(c.mensage));
        EXPECT_EQ(r.Value, nullptr);
    }
}

TEST_F(BLOTest, FailingSelectsReturnTheMessageAndAnEmptyList)
{
    TDiferencaBlo blo(conexao.get());
    const TReturnObjLst<TDiferencaDto> bad = blo.GetList({"SELECT * FROM tabela_que_nao_existe"});
    EXPECT_TRUE(bad.HasError);
    EXPECT_TRUE(bad.Mensage.startsWith("diferenca: ")) << bad.Mensage.toStdString();
    EXPECT_TRUE(bad.Mensage.contains("tabela_que_nao_existe"));
    ASSERT_NE(bad.Value, nullptr);
    EXPECT_EQ(bad.Value->Count(), 0);

    // A select without a column that a field reads: the column is named.
    const TReturnObjLst<TDiferencaDto> missing =
        blo.GetList({"SELECT idDiferenca, idPessoa, dtBase, tipo, vValor", "FROM diferenca"});
    EXPECT_TRUE(missing.HasError);
    EXPECT_TRUE(missing.Mensage.startsWith("diferenca.historico: ")) << missing.Mensage.toStdString();
    ASSERT_NE(missing.Value, nullptr);
    EXPECT_EQ(missing.Value->Count(), 0);
}

TEST_F(BLOTest, InsertTakesNewKeysAndLeavesTheObjectReady)
{
    TDiferencaBlo blo(conexao.get());
    TDiferencaDto *d = blo.Registro();
    d->IdPessoa.SetValue(20);
    d->Tipo.SetValue("C");
    d->VValor.SetValue(Currency::fromSql("1.235"));
    d->DtBase.SetValue(QDate(2025, 1, 31));
    const TReturnBoolean r = blo.Post();
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_TRUE(r.Value);
    EXPECT_EQ(d->IdDiferenca.Value(), 4);
    EXPECT_EQ(d->State(), TState::Ready);
    EXPECT_EQ(d->VValor.RecordedValue(), Currency::fromSql("1.24"));
    EXPECT_EQ(Scalar(*conexao, "SELECT CONCAT(idPessoa, tipo, vValor, dtBase, COALESCE(historico, '-')) FROM "
                               "diferenca WHERE idDiferenca = 4")
                  .toString(),
              "20C1.2402025-01-310"); // historico: the column's default
    // Nothing left to write.
    const TReturnBoolean again = blo.Post();
    EXPECT_FALSE(again.HasError);
    EXPECT_TRUE(again.Value);
    EXPECT_EQ(Scalar(*conexao, "SELECT COUNT(*) FROM diferenca").toInt(), 4);

    // A bare new object is a row holding only its key; the foreign and calculated fields stay out.
    TNotaTesteBlo notas(conexao.get());
    notas.Registro()->Extra.SetValue("fora");
    notas.Registro()->Calculo.SetValue(3);
    const TReturnBoolean bare = notas.Post();
    ASSERT_FALSE(bare.HasError) << bare.Mensage.toStdString();
    EXPECT_EQ(Scalar(*conexao, "SELECT COUNT(*) FROM notas WHERE texto IS NULL AND qtde IS NULL").toInt(), 1);
    const TReturnObjLst<TNotaTesteDto> lidas = notas.SelectAll();
    ASSERT_FALSE(lidas.HasError) << lidas.Mensage.toStdString();
    ASSERT_EQ(lidas.Value->Count(), 1);
    EXPECT_EQ(lidas.Value->First()->IdNota.Value(), notas.Registro()->IdNota.Value());
    EXPECT_TRUE(lidas.Value->First()->Extra.IsNull());
}

TEST_F(BLOTest, KeysFromGetIdBelongToThisServer)
{
    TestDb::Exec("INSERT INTO configuracoes VALUES ('MYSQL', 'QTDESERV', '3'), ('MYSQL', 'IDSERV', '2')");
    RunSql(*conexao, "ALTER TABLE notas AUTO_INCREMENT = 10");
    TNotaTesteBlo notas(conexao.get());
    notas.Registro()->Texto.SetValue("a");
    ASSERT_FALSE(notas.Insert().HasError);
    EXPECT_EQ(notas.Registro()->IdNota.Value(), 11);
}

TEST_F(BLOTest, InsertWithNothingToWriteAndFailingInsert)
{
    TChaveTesteBlo chaves(conexao.get());
    const TReturnBoolean empty = chaves.Insert();
    EXPECT_TRUE(empty.HasError);
    EXPECT_EQ(empty.Mensage, "chaves: Não existem campos para inserir");

    TDiferencaBlo blo(conexao.get());
    blo.Registro()->Tipo.SetValue("C"); // idPessoa is required
    const TReturnBoolean failed = blo.Post();
    EXPECT_TRUE(failed.HasError);
    EXPECT_FALSE(failed.Value);
    EXPECT_TRUE(failed.Mensage.startsWith("diferenca: ")) << failed.Mensage.toStdString();
    EXPECT_TRUE(failed.Mensage.contains("idPessoa"));
    EXPECT_EQ(blo.Registro()->State(), TState::Insert);
    EXPECT_EQ(blo.Registro()->IdDiferenca.Value(), 4); // keeps the key it was given
}

TEST_F(BLOTest, UpdateWritesChangedColumnsAndNullsOnly)
{
    TDiferencaBlo blo(conexao.get());
    TReturnObjLst<TDiferencaDto> r = blo.SelectBy(QStringLiteral("idDiferenca"), 2);
    ASSERT_EQ(r.Value->Count(), 1);
    TDiferencaDto *d = r.Value->First();
    blo.SetDto(d);

    // Null columns are written on every update, changed or not.
    const TReturnBoolean nulls = blo.Update();
    EXPECT_FALSE(nulls.HasError) << nulls.Mensage.toStdString();
    EXPECT_TRUE(nulls.Value);

    // Another writer changes a column this object does not touch and a column it holds as null.
    RunSql(*conexao, "UPDATE diferenca SET tipo = 'X', historico = 'outro' WHERE idDiferenca = 2");
    d->VValor.SetValue(Currency(7));
    d->Historico.SetValue(""); // was null: its literal equals the recorded one, so it is not written
    ASSERT_EQ(d->State(), TState::Update);
    const TReturnBoolean ok = blo.Post();
    ASSERT_FALSE(ok.HasError) << ok.Mensage.toStdString();
    EXPECT_TRUE(ok.Value);
    EXPECT_EQ(d->State(), TState::Ready);
    EXPECT_EQ(Scalar(*conexao, "SELECT CONCAT(tipo, vValor, COALESCE(historico, '-'), COALESCE(dtBase, '-')) "
                               "FROM diferenca WHERE idDiferenca = 2")
                  .toString(),
              "X7.000outro-");

    // Only null columns to write, the row already as they say: the row is found, so it succeeds.
    d->DtBase.SetIsNull();
    d->VValor.SetValue(Currency(8));
    d->VValor.SetValue(Currency(7));
    ASSERT_EQ(d->State(), TState::Update);
    const TReturnBoolean same = blo.Post();
    EXPECT_FALSE(same.HasError) << same.Mensage.toStdString();
    EXPECT_TRUE(same.Value);
}

TEST_F(BLOTest, UnchangedObjectReportsNothingToUpdate)
{
    TDiferencaBlo blo(conexao.get());
    TReturnObjLst<TDiferencaDto> r = blo.SelectBy(QStringLiteral("idDiferenca"), 1);
    ASSERT_EQ(r.Value->Count(), 1);
    blo.SetDto(r.Value->First());
    const TReturnBoolean u = blo.Update();
    EXPECT_FALSE(u.HasError);
    EXPECT_FALSE(u.Value);
    EXPECT_EQ(u.Mensage, "diferenca: Não existem campos para atualizar");
}

TEST_F(BLOTest, ChangedKeyIsFoundByItsRecordedValue)
{
    RunSql(*conexao, "INSERT INTO chaves VALUES (1, 'A1', 'um'), (1, 'B2', 'dois')");
    TChaveTesteBlo blo(conexao.get());
    TReturnObjLst<TChaveTesteDto> r = blo.SelectBy(QList<TFilterPair>{{"loja", 1}, {"codigo", "A1"}});
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    ASSERT_EQ(r.Value->Count(), 1);
    TChaveTesteDto *c = r.Value->First();
    blo.SetDto(c);
    c->Codigo.SetValue("Z9");
    const TReturnBoolean u = blo.Post();
    ASSERT_FALSE(u.HasError) << u.Mensage.toStdString();
    EXPECT_EQ(Scalar(*conexao, "SELECT GROUP_CONCAT(codigo ORDER BY codigo) FROM chaves").toString(), "B2,Z9");

    // Delete finds the row by the current key.
    c->SetForDeleting();
    const TReturnBoolean del = blo.Post();
    ASSERT_FALSE(del.HasError) << del.Mensage.toStdString();
    EXPECT_EQ(c->State(), TState::Excluded);
    EXPECT_EQ(c->Nome.Value(), "um");
    EXPECT_EQ(Scalar(*conexao, "SELECT GROUP_CONCAT(codigo) FROM chaves").toString(), "B2");
}

TEST_F(BLOTest, UpdateOrDeleteOfAMissingRowFails)
{
    TDiferencaBlo blo(conexao.get());
    TReturnObjLst<TDiferencaDto> r = blo.SelectBy(QStringLiteral("idDiferenca"), 3);
    ASSERT_EQ(r.Value->Count(), 1);
    TDiferencaDto *d = r.Value->First();
    blo.SetDto(d);
    RunSql(*conexao, "DELETE FROM diferenca WHERE idDiferenca = 3");

    d->Tipo.SetValue("D");
    const TReturnBoolean u = blo.Post();
    EXPECT_TRUE(u.HasError);
    EXPECT_FALSE(u.Value);
    EXPECT_EQ(u.Mensage, "diferenca: Registro não encontrado para atualizar");
    EXPECT_EQ(d->State(), TState::Update);

    const TReturnBoolean del = blo.Delete();
    EXPECT_TRUE(del.HasError);
    EXPECT_EQ(del.Mensage, "diferenca: Registro não encontrado para excluir");
    EXPECT_EQ(d->State(), TState::Update);
}

TEST_F(BLOTest, TableWithoutKeysCannotBeUpdatedOrDeleted)
{
    class TSemChaveDto : public TDto
    {
    public:
        TStringField Nome{this, "nome", "Nome", TKeyField::Normal, "", 10};
        QString GetTableName() const override { return QStringLiteral("chaves"); }
        std::unique_ptr<TDto> Create() const override { return std::make_unique<TSemChaveDto>(); }
    };
    TSemChaveDto dto;
    dto.Nome.SetValue("x");
    TBLO<TSemChaveDto> blo(conexao.get());
    blo.SetDto(&dto);
    const TReturnBoolean u = blo.Update();
    EXPECT_TRUE(u.HasError);
    EXPECT_EQ(u.Mensage, "chaves: Não existem existem campos primários");
    const TReturnBoolean d = blo.Delete();
    EXPECT_TRUE(d.HasError);
    EXPECT_EQ(d.Mensage, "chaves: Não existem campos primários");
}

TEST_F(BLOTest, RegistroOwnership)
{
    TDiferencaBlo blo(conexao.get());
    TDiferencaDto mine;
    TDiferencaDto *own = blo.Registro();
    ASSERT_NE(own, nullptr);
    blo.SetDto(&mine);
    EXPECT_EQ(blo.Registro(), &mine);
    blo.FreeAndNilRegister();
    EXPECT_EQ(blo.Registro(), nullptr);
    mine.IdPessoa.SetValue(1); // still alive: it was handed in
    const TReturnBoolean none = blo.Post();
    EXPECT_TRUE(none.HasError);
    EXPECT_FALSE(none.Mensage.isEmpty());
}

} // namespace Teste_uBLO
