// The import rules against a migrated schema: the folder scan lists exactly the company's new
// notes, the checks stop at a closed register before anything is written, an abandoned link step
// takes back the suppliers it registered, and notes are committed one by one.
#include "ImportarXMLTeste.h"
#include "purchasing/UImportarXML.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>

namespace Teste_UImportarXML {

using namespace NFeFornecedorTeste;

namespace {

// These tests drive the import functions through the shared fixture: Gravar writes a note's file,
// Linhas reads rows back, Outra() is a second connection standing for another workstation, and
// presenter records the messages shown and hands out queued answers. The scan, the checks and the
// import are called directly, with lambdas in place of the link window and the register query, so
// each test can see whether and when those steps were reached.
class ImportarXMLTest : public ImportarXMLTeste::Fixture
{
protected:
    // Sets only the operation nature, the CFOP and the tax flag. Register, payment type and cash
    // account keep the type's defaults, so a test that needs them must fill them in itself.
    TEscolhasImportacaoNFe Escolhas()
    {
        TEscolhasImportacaoNFe e;
        e.IdNatOp = 1;
        e.CodCfop = QStringLiteral("1102");
        e.ImpostosDoCadastro = false;
        return e;
    }
    // Turns the note into XML and reads it back against the schemas, so tests work on what the
    // real reader produces. The check is EXPECT because a fatal ASSERT cannot be used in a
    // function that returns a value; on failure the result is empty, and callers must assert it
    // before dereferencing.
    std::optional<TNFeFornecedor> Ler(const Nota &n)
    {
        QString erro;
        auto r = LerNFeFornecedor(Xml(n), PastaSchemas(), &erro);
        EXPECT_TRUE(r) << erro.toStdString();
        return r;
    }
};

TEST(ImportarXMLChave, FileNamesBeginningWithAValidKey)
{
    struct Caso
    {
        const char *nome;
        bool valido;
    };
    // The key is 44 digits ending in a modulo 11 check digit. For the first row the first 43
    // digits, weighted 2 to 9 from the right, sum to 556; 556 mod 11 is 6 and 11 - 6 gives 5, so
    // the ending 05 is accepted and 06 is not. Text after the key, such as -procNFe, does not
    // matter.
    const Caso casos[] = {
        {"35240111444777000161550020000009991102030405-procNFe.xml", true},
        {"35240111444777000161550020000009991102030405.xml", true},
        {"35240111444777000161550020000009991102030406.xml", false}, // check digit
        {"3524011144477700016155002000000999110203040.xml", false},   // 43 characters
        {"99240111444777000161550020000009991102030405.xml", false}, // no such state
        {"nota.xml", false},
    };
    for (const Caso &c : casos) {
        // The date is passed in rather than taken from the clock, so the result does not change
        // with the day the test runs.
        EXPECT_EQ(NomeComChaveNFe(QString::fromLatin1(c.nome), ImportarXMLTeste::Hoje), c.valido) << c.nome;
    }
}

// Seven files and one folder go in. Three notes must be listed, four files must be refused with a
// reason, and the folder must appear in neither list.
TEST_F(ImportarXMLTest, TheFolderScanListsExactlyTheCompanysNewNotes)
{
    QTemporaryDir pasta;
    const QString p = pasta.path();
    Nota recebida;
    recebida.nNF = 2001;
    const QString chaveRecebida = Gravar(p, recebida);
    // The company is the issuer here and the supplier the recipient. The scan must accept a note
    // with the company on either side.
    Nota propria;
    propria.nNF = 2002;
    propria.cnpjEmitente = CnpjEmpresa;
    propria.cnpjDestinatario = CnpjFornecedor;
    const QString chavePropria = Gravar(p, propria);
    Nota terceiros;
    terceiros.nNF = 2003;
    terceiros.cnpjDestinatario = QStringLiteral("11444777000242");
    const QString chaveTerceiros = Gravar(p, terceiros);
    Nota importada;
    importada.nNF = 2004;
    const QString chaveImportada = Gravar(p, importada);
    // The row is written through the second connection, so the scan has to find the key in the
    // database and cannot rely on anything this connection imported.
    TestDb::ExecOn(Outra(), QStringLiteral("INSERT INTO movimentacao (chaveNFe, modoMov, stMov, dtMovimentacao, dtEmissao) VALUES ('%1', 'E', 'M', '2024-01-16', '2024-01-15')")
                                .arg(chaveImportada));
    dm->ZConnection->Commit(); // a fresh snapshot sees the other workstation's row
    // A note saved under a name that is not its key is read by the key inside it.
    Nota outraChave;
    outraChave.nNF = 2005;
    // This is the name with the wrong check digit that NomeComChaveNFe rejects above. A bad name
    // alone must not drop the file.
    const QString chaveOutra =
        Gravar(p, outraChave, QStringLiteral("35240111444777000161550020000009991102030406.xml"));
    // The name carries a valid key, so the refusal has to come from the content: a document type
    // declaring an external entity that points to a local file.
    const QString hostil = QStringLiteral("35240111444777000161550020000009991102030405-procNFe.xml");
    {
        // The inner block closes the file, which flushes it to disk before the scan opens it.
        QFile f(p + QLatin1Char('/') + hostil);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><nfeProc>&e;</nfeProc>");
    }
    // Well-formed XML that is not a note. It shares its key with the previous file but not its
    // name, so the two are reported as separate refusals.
    const QString outroXml = QStringLiteral("35240111444777000161550020000009991102030405-outro.xml");
    {
        QFile f(p + QLatin1Char('/') + outroXml);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?><pedido><numero>1</numero></pedido>");
    }
    ASSERT_TRUE(QDir(p).mkdir(chaveRecebida + QStringLiteral(".xml"))); // a folder, not a file

    QList<TArquivoRecusado> recusados;
    const QList<TNFeFornecedor> notas =
        CarregarPastaXML(*dm->ZConnection, p, Empresa.CNPJ, PastaSchemas(), &recusados, ImportarXMLTeste::Hoje);
    QSet<QString> chaves;
    for (const TNFeFornecedor &n : notas) {
        chaves << n.Chave;
    }
    // The set below would hide a note listed twice; the size catches that.
    EXPECT_EQ(notas.size(), 3);
    EXPECT_EQ(chaves, (QSet<QString>{chaveRecebida, chavePropria, chaveOutra}));
    // Every file left out is named with its reason.
    QMap<QString, QString> motivos;
    for (const TArquivoRecusado &r : recusados) {
        motivos.insert(r.Arquivo, r.Motivo);
        EXPECT_FALSE(r.Motivo.isEmpty()) << r.Arquivo.toStdString();
    }
    const QString arquivoTerceiros = chaveTerceiros + QStringLiteral("-procNFe.xml");
    const QString arquivoImportada = chaveImportada + QStringLiteral("-procNFe.xml");
    // Comparing whole sets also proves that the folder was not reported and that no accepted note
    // was refused as well.
    EXPECT_EQ(QSet<QString>(motivos.keyBegin(), motivos.keyEnd()),
              (QSet<QString>{hostil, outroXml, arquivoTerceiros, arquivoImportada}));
    EXPECT_TRUE(motivos.value(arquivoTerceiros).contains(QStringLiteral("não é da empresa")))
        << motivos.value(arquivoTerceiros).toStdString();
    EXPECT_EQ(motivos.value(arquivoImportada), QStringLiteral("A NF-e %1 já foi importada.").arg(chaveImportada));
    // The scan hands its reasons back to the caller and opens no message of its own.
    EXPECT_TRUE(presenter->shown.isEmpty());
}

TEST_F(ImportarXMLTest, ChecksStopInOrderAndAClosedRegisterBeforeWriting)
{
    struct Caso
    {
        int natOp;
        const char *cfop;
        int caixa;
        const char *tipoPg;
        const char *conta;
        int resposta;
        TCampoImportacao campo;
        const char *mensagem;
    };
    // Each row leaves one choice missing, in the order the checks run. A resposta of 0 queues no
    // answer. With register 0 the user is asked: No returns to the register field, while Yes ends
    // with Nenhum even though payment type and account are empty, so those two are required only
    // when a register is chosen.
    const Caso casos[] = {
        {0, "1102", 7, "99", "2.01", 0, TCampoImportacao::Natureza, "Selecione a natureza de operação."},
        {1, "", 7, "99", "2.01", 0, TCampoImportacao::Cfop, "Selecione o CFOP."},
        {1, "1102", 0, "", "", MsgResult::No, TCampoImportacao::Caixa,
         "Os dados para a importação das duplicatas não estão selecionados, deseja continuar?"},
        {1, "1102", 0, "", "", MsgResult::Yes, TCampoImportacao::Nenhum,
         "Os dados para a importação das duplicatas não estão selecionados, deseja continuar?"},
        {1, "1102", 7, "", "2.01", 0, TCampoImportacao::FormaPgto, "Selecione uma forma de pagamento."},
        {1, "1102", 7, "99", "", 0, TCampoImportacao::ContaCaixa, "Selecione uma conta do caixa."},
    };
    for (const Caso &c : casos) {
        presenter->shown.clear();
        if (c.resposta) {
            presenter->answers.push_back(c.resposta);
        }
        TEscolhasImportacaoNFe e;
        e.IdNatOp = c.natOp;
        e.CodCfop = QString::fromUtf8(c.cfop);
        e.IdCaixa = c.caixa;
        e.CodTipoPg = QString::fromUtf8(c.tipoPg);
        e.CodContasCaixa = QString::fromUtf8(c.conta);
        bool perguntouCaixa = false;
        // The lambda stands in for the register query and notes that it was called. It must stay
        // untouched in every row, even those with register 7, because the register's state is
        // asked only after the other choices pass.
        EXPECT_EQ(VerificarImportacao(e, QStringLiteral("Importar XML"),
                                      [&](int) {
                                          perguntouCaixa = true;
                                          return true;
                                      }),
                  c.campo)
            << c.mensagem;
        // Fatal, because the next lines read the first element.
        ASSERT_EQ(presenter->shown.size(), 1) << c.mensagem;
        EXPECT_EQ(presenter->shown[0].text, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(presenter->shown[0].caption, "Importar XML");
        EXPECT_FALSE(perguntouCaixa);
    }

    // Register 7 has no open session: the controller says so and nothing goes on.
    presenter->shown.clear();
    // Taken before the check so the count can be compared afterwards, whatever rows the schema
    // starts with.
    const QStringList antes = Linhas(QStringLiteral("SELECT COUNT(*) FROM movimentacao"));
    TEscolhasImportacaoNFe e = Escolhas();
    e.IdCaixa = 7;
    e.CodTipoPg = QStringLiteral("99");
    e.CodContasCaixa = QStringLiteral("2.01");
    // All the choices are filled in now, so the check reaches the real controller. Its refusal
    // comes back as the register field, with a single message shown in total.
    EXPECT_EQ(VerificarImportacao(e, QStringLiteral("Importar XML"),
                                  [](int caixa) { return TControleCaixa::GetInstance()->VerificarCaixa(caixa, -1, true); }),
              TCampoImportacao::Caixa);
    EXPECT_EQ(presenter->shown.size(), 1);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM movimentacao")), antes);
}

TEST_F(ImportarXMLTest, AnAbandonedLinkStepTakesBackTheNewSuppliers)
{
    Nota n;
    n.nNF = 3001;
    n.cnpjEmitente = QStringLiteral("04252011000110");
    const std::optional<TNFeFornecedor> nota = Ler(n);
    ASSERT_TRUE(nota);
    int chamadas = 0;
    const TResultadoImportacao r =
        ImportarNotas(*dm, {&*nota}, Escolhas(), [&](TListaFornecedorProduto &lista) {
            ++chamadas;
            EXPECT_EQ(lista.Count(), 2);
            EXPECT_EQ(lista[0]->fCodigo, "CX-RACAO");
            EXPECT_EQ(lista[0]->fValCompra, Currency(120));
            EXPECT_TRUE(lista[0]->fCodBarras.isEmpty());
            // The supplier's id is already set here, so registration happens before the link step
            // and has to be undone when that step is abandoned.
            EXPECT_GT(lista[0]->fIdFor, 0);
            // The new supplier, as registered, while the window is open.
            QSqlQuery q(dm->ZConnection->Db());
            EXPECT_TRUE(q.exec(QStringLiteral(
                "SELECT tipo, tpFornecedor, razaoSocial, cep, rgIe, codCidade FROM pessoas WHERE cpfCnpj = '04252011000110'")));
            EXPECT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toString(), "J");
            EXPECT_EQ(q.value(1).toString(), "S");
            EXPECT_EQ(q.value(2).toString(), "DISTRIBUIDORA PET SUL LTDA");
            EXPECT_EQ(q.value(3).toString(), "04001000");
            EXPECT_EQ(q.value(4).toString(), "110042490114");
            EXPECT_EQ(q.value(5).toString(), "3550308");
            return false;
        });
    EXPECT_EQ(chamadas, 1);
    EXPECT_TRUE(r.Abandonada);
    EXPECT_EQ(r.Gravadas, 0);
    // If the supplier had been left pending on this connection, this commit would store it and the
    // count below would be 1.
    dm->ZConnection->Commit();
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM pessoas WHERE cpfCnpj = '04252011000110'")),
              QStringList{"0"});
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE numNF = 3001")), QStringList{"0"});
}

// Two workstations importing notes of one new supplier: while the other holds the supplier's
// registration (its link window open), this one is refused before writing anything; once the
// other has registered the supplier and ended, this one finds it and registers nobody again.
TEST_F(ImportarXMLTest, TwoWorkstationsImportingANewSupplierRegisterItOnce)
{
    Nota n;
    n.nNF = 3002;
    n.cnpjEmitente = QStringLiteral("04252011000110");
    const std::optional<TNFeFornecedor> nota = Ler(n);
    ASSERT_TRUE(nota);
    const QString doc = QStringLiteral("04252011000110");
    const auto fornecedores = [&] {
        return Linhas(QStringLiteral("SELECT COUNT(*) FROM pessoas WHERE cpfCnpj = '%1'").arg(doc));
    };
    // The lock is taken on the second connection and held throughout the first import, as if that
    // workstation still had its link window open.
    ASSERT_TRUE(TravarCadastroFornecedor(Outra(), doc));
    bool vinculou = false;
    const TResultadoImportacao r = ImportarNotas(*dm, {&*nota}, Escolhas(), [&](TListaFornecedorProduto &) {
        vinculou = true;
        return false;
    });
    // The refusal comes before the link step, so the user is not asked to link products for an
    // import that cannot go on.
    EXPECT_FALSE(vinculou);
    EXPECT_EQ(r.Gravadas, 0);
    EXPECT_EQ(r.Mensagem, QStringLiteral("O fornecedor de CNPJ/CPF 04252011000110 está sendo cadastrado por outra "
                                         "estação. Nada foi importado; tente novamente quando ela terminar a "
                                         "importação."));
    dm->ZConnection->Commit();
    EXPECT_EQ(fornecedores(), QStringList{"0"});

    // The other workstation registers the supplier, commits and ends.
    TestDb::ExecOn(Outra(), QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, cpfCnpj, tpFornecedor, tipo) "
                                           "VALUES (getId('pessoas'), 'DISTRIBUIDORA PET SUL LTDA', '%1', 'S', 'J')")
                                .arg(doc));
    // Released only after the supplier is stored. In the opposite order this workstation could
    // take the lock, find no supplier and register a second one.
    LiberarCadastroFornecedor(Outra(), doc);
    const QString id = Linhas(QStringLiteral("SELECT idPessoa FROM pessoas WHERE cpfCnpj = '%1'").arg(doc)).value(0);
    const TResultadoImportacao r2 = ImportarNotas(*dm, {&*nota}, Escolhas(), [&](TListaFornecedorProduto &lista) {
        vinculou = true;
        // The item must carry the id of the row the other workstation inserted, which shows the
        // supplier was found and not created again.
        EXPECT_EQ(QString::number(lista[0]->fIdFor), id);
        return false;
    });
    EXPECT_TRUE(vinculou);
    EXPECT_TRUE(r2.Abandonada);
    dm->ZConnection->Commit();
    EXPECT_EQ(fornecedores(), QStringList{"1"});
    // The run released the supplier: another workstation may take it now.
    EXPECT_TRUE(TravarCadastroFornecedor(Outra(), doc));
    // Gives back the lock taken just above as a probe, so the second connection is left holding
    // nothing.
    LiberarCadastroFornecedor(Outra(), doc);
}

TEST_F(ImportarXMLTest, TwoNotesCommittedOneByOneTheSecondRefusedLeavesTheFirst)
{
    Nota n;
    n.nNF = 4001;
    const std::optional<TNFeFornecedor> nota = Ler(n);
    ASSERT_TRUE(nota);
    bool vinculou = false;
    // The same note twice (two files of one key): the second is refused.
    const TResultadoImportacao r = ImportarNotas(*dm, {&*nota, &*nota}, Escolhas(), [&](TListaFornecedorProduto &) {
        vinculou = true;
        return true;
    });
    EXPECT_FALSE(vinculou); // every code is linked
    EXPECT_FALSE(r.Abandonada);
    // A refusal is not an abandonment: Abandonada stays false, the count keeps the note already
    // committed, and the message tells why the run stopped.
    EXPECT_EQ(r.Gravadas, 1);
    EXPECT_EQ(r.Mensagem, "NFe já importada.");
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE chaveNFe = '%1'").arg(nota->Chave)),
              QStringList{"1"});
    EXPECT_EQ(MensagemImportacao(0), "0 NFe(s) importada(s) com sucesso.");
}

TEST_F(ImportarXMLTest, APersonEmitterIsRegisteredAsAPersonAndALetterCnpjInCapitals)
{
    struct Caso
    {
        QString doc;
        const char *tipo;
    };
    // The note's XML carries a CNPJ; the reader's record is changed as a CPF or letter CNPJ would give it.
    const Caso casos[] = {{QStringLiteral("52998224725"), "F"}, {QStringLiteral("12abc34501de35"), "J"}};
    Nota n;
    n.nNF = 5001;
    std::optional<TNFeFornecedor> nota = Ler(n);
    ASSERT_TRUE(nota);
    for (const Caso &c : casos) {
        // A fresh copy for each case, so the change of document does not carry over to the next
        // one.
        TNFeFornecedor x = *nota;
        x.CnpjEmitente = c.doc;
        // Called directly, without ImportarNotas, so only the registration runs and no link step
        // or note is involved.
        CadastrarFornecedores(*dm, {&x});
        const QStringList l = [&] {
            QSqlQuery q(dm->ZConnection->Db());
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT tipo FROM pessoas WHERE cpfCnpj = '%1'").arg(c.doc.toUpper())));
            QStringList r;
            while (q.next()) {
                r << q.value(0).toString();
            }
            return r;
        }();
        // Comparing the whole list checks the type and also that exactly one row was registered
        // for the document.
        EXPECT_EQ(l, QStringList{QString::fromLatin1(c.tipo)}) << c.doc.toStdString();
    }
}

} // namespace

} // namespace Teste_UImportarXML
