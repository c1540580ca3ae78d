// The pet list and record under the offscreen platform, on the real tables through the shared
// connection: a new pet's defaults and the owner question, the checks of "Salvar" in their
// order with their focus, owners through the customer search, owners removed that wait for
// "Salvar", editing on a copy, deletes the database refuses, "Buscar", the rights, and the
// vital-signs chart with its printout.
#include "TelasPetsTeste.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DateEditEx.h"
#include "core/DateHelpers.h"
#include "petshop/ui/uFchPets.h"
#include "petshop/ui/uGraficoSinaisVitais.h"
#include "petshop/ui/uLstPets.h"

#include <QDir>
#include <QFileInfo>
#include <QLineSeries>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QTemporaryDir>

namespace Teste_uFchPets {

using PetsTeste::Dono;
using PetsTeste::Le;
using PetsTeste::Pessoa;
using PetsTeste::Pet;

namespace {

QString FchPetsTest_Texto(int n, QChar c = QLatin1Char('A'))
{
    return QString(n, c);
}

} // namespace

class FchPetsTest : public TelasPetsTeste
{
protected:
    void TearDown() override
    {
        TelasPetsTeste::TearDown();
        TfchPets::ExecutarBusca = nullptr;
        TlstPets::ExecutarBusca = nullptr;
        TGraficoSinaisVitais::ExecutarPreview = nullptr;
    }

    TfchPets *Ficha() { return qobject_cast<TfchPets *>(MDI.FindForm(QStringLiteral("TfchPets"))); }
    static TDBGridEx *Grade(QWidget *w, const char *nome = "cxGrid1")
    {
        return w->findChild<TDBGridEx *>(QString::fromLatin1(nome));
    }
    static TDateEditEx *Data(QWidget *w, const char *nome)
    {
        return w->findChild<TDateEditEx *>(QString::fromLatin1(nome));
    }
    // The list opened, its row of that pet current.
    TlstPets *Lista(int idPet = 0)
    {
        TlstPets *l = Abrir<TlstPets>();
        if (l && idPet > 0) {
            const int linha = int(l->Lista()->IndexOf(l->Lista()->Find(QStringLiteral("IdPet"), idPet)));
            Grade(l)->setCurrentIndex(Grade(l)->model()->index(linha, 1));
        }
        return l;
    }
    // The record of that pet (0: a new pet).
    TfchPets *AbrirFicha(int idPet)
    {
        TlstPets *l = Lista(idPet);
        if (!l) {
            return nullptr;
        }
        Clica(l, idPet > 0 ? "BtnEdit" : "BtnAdd");
        return Ficha();
    }
    static QString Foco()
    {
        QWidget *f = QApplication::focusWidget();
        while (f && f->objectName().startsWith(QStringLiteral("qt_"))) {
            f = f->parentWidget();
        }
        return f ? f->objectName() : QString();
    }
    static QStringList Donos(const TfchPets *f)
    {
        QStringList l;
        for (const TPetsProprietariosDto *p : *f->Proprietarios()) {
            l << QStringLiteral("%1 %2 [%3]").arg(p->IdPessoa.Value()).arg(p->RazaoSocial.Value(), p->Contatos.Value());
        }
        return l;
    }
    // The owner of that grid row removed with "Delete"; its person's number.
    static int RemoverDono(TfchPets *f, int linha)
    {
        auto *grade = f->findChild<TDBGridEx *>(QStringLiteral("dbgProprietarios"));
        grade->setCurrentIndex(grade->model()->index(linha, 1));
        const int idPessoa = f->Proprietarios()->GetObject()->IdPessoa.Value();
        Clica(f, "btnDeleteProprietario");
        return idPessoa;
    }
    static int Links(int idPet)
    {
        return Le(QStringLiteral("SELECT COUNT(*) FROM pets_proprietarios WHERE idPet = %1").arg(idPet)).toInt();
    }
};

TEST_F(FchPetsTest, TheListShowsEveryPetUnderItsCaptions)
{
    REQUIRE_TEST_DB();
    Pet(1, QStringLiteral("REX"), QStringLiteral("'2015-03-09'"));
    Pet(2, QStringLiteral("TOBY"));
    TlstPets *l = Lista();
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(QStringLiteral("Lista de Pets"), l->windowTitle());
    QAbstractItemModel *m = Grade(l)->model();
    ASSERT_EQ(2, m->rowCount());
    QStringList titulos;
    for (int c = 0; c < m->columnCount(); ++c) {
        if (!Grade(l)->isColumnHidden(c)) {
            titulos << m->headerData(c, Qt::Horizontal).toString();
        }
    }
    EXPECT_EQ((QStringList{QStringLiteral("ID"), QStringLiteral("Nome"), QStringLiteral("Especie"),
                           QStringLiteral("Raca"), QStringLiteral("Sexo"), QStringLiteral("Pelagem"),
                           QStringLiteral("Nascimento"), QStringLiteral("Óbito"), QStringLiteral("Chip")}),
              titulos);
    for (const char *b : {"BtnAdd", "BtnEdit", "BtnDelete", "BtnLocalizar", "BtnPrint", "BtnOk"}) {
        EXPECT_TRUE(Botao(l, b)->isVisible()) << b;
    }
}

TEST_F(FchPetsTest, ANewPetStartsEmptyAndSavingItWithoutOwnersAsksFirst)
{
    REQUIRE_TEST_DB();
    TfchPets *f = AbrirFicha(0);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(QStringLiteral("Ficha de Pet"), f->windowTitle());
    EXPECT_EQ(QStringLiteral("0"), Texto(f, "edtId"));
    EXPECT_EQ(QDate::currentDate(), Data(f, "edtNascimento")->date());
    EXPECT_TRUE(Datas::IsZeroDate(Data(f, "edtObito")->date()));
    auto *sexo = f->findChild<TComboBoxEx2 *>(QStringLiteral("cbSexo"));
    EXPECT_EQ((QStringList{QStringLiteral("[M] Masculino"), QStringLiteral("[F] Feminino")}), sexo->Items());
    EXPECT_EQ(QStringLiteral("[M] Masculino"), sexo->currentText());
    EXPECT_EQ(0, f->Proprietarios()->Count());
    for (const char *b : {"btnPrint", "BtnOk", "BtnCancel", "btnAddProprietario", "btnDeleteProprietario"}) {
        EXPECT_TRUE(Botao(f, b)->isVisible()) << b;
    }
    // The owner buttons speak the screen's language.
    EXPECT_EQ(QStringLiteral("Adicionar"), Botao(f, "btnAddProprietario")->text());
    EXPECT_EQ(QStringLiteral("Excluir"), Botao(f, "btnDeleteProprietario")->text());

    Digita(f, "edtNome", QStringLiteral("rex"));
    presenter->answers = {MsgResult::No};
    Clica(f, "BtnOk");
    EXPECT_EQ(QStringList{QStringLiteral("O pet não possui proprietários, deseja continuar?")}, Mensagens());
    EXPECT_EQ(MsgFlags::Question, presenter->shown[0].flags);
    EXPECT_EQ(QStringLiteral("Ficha de Pet"), presenter->shown[0].caption);
    EXPECT_EQ(QStringLiteral("btnAddProprietario"), Foco());
    EXPECT_TRUE(Aberto<TfchPets>());
    EXPECT_EQ(0, Le(QStringLiteral("SELECT COUNT(*) FROM pets")).toInt());

    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    Clica(f, "BtnOk");
    EXPECT_EQ(QStringList{QStringLiteral("O pet não possui proprietários, deseja continuar?")}, Mensagens());
    EXPECT_FALSE(Aberto<TfchPets>());
    // Committed: another workstation sees it.
    EXPECT_EQ(QStringLiteral("REX M ") + QDate::currentDate().toString(Qt::ISODate),
              Le(QStringLiteral("SELECT CONCAT(nome, ' ', sexo, ' ', dtNascimento) FROM pets")).toString());
    TlstPets *l = Lista();
    ASSERT_EQ(1, l->Lista()->Count());
    EXPECT_EQ(QStringLiteral("REX"), l->Lista()->Last()->Nome.Value());
    EXPECT_GT(l->Lista()->Last()->IdPet.Value(), 0);
    EXPECT_EQ(1, Grade(l)->model()->rowCount());
}

TEST_F(FchPetsTest, TheChecksOfSalvarInTheirOrderWithTheirFocus)
{
    REQUIRE_TEST_DB();
    const QDate hoje = QDate::currentDate();
    const QString nome50 = FchPetsTest_Texto(50);
    struct Case
    {
        const char *nome;
        QString nomePet;
        QDate nascimento;
        QDate obito; // invalid: empty
        int chip;
        int pelagem;
        QString mensagem; // empty: the owner question comes
        const char *foco;
    };
    const Case cases[] = {
        {"no name", QString(), hoje, QDate(), 0, 0, QStringLiteral("Informe o nome do pet."), "edtNome"},
        {"a name of 51", FchPetsTest_Texto(51), hoje, QDate(), 0, 0,
         QStringLiteral("O nome do pet deve ter no máximo 50 caracteres."), "edtNome"},
        {"no birth date", nome50, QDate(), QDate(), 0, 0,
         QStringLiteral("A data de nascimento esta inferior a ") +
             hoje.addMonths(-1200).toString(QStringLiteral("dd/MM/yyyy")),
         "edtNascimento"},
        {"born over a hundred years ago", nome50, hoje.addMonths(-1200).addDays(-1), QDate(), 0, 0,
         QStringLiteral("A data de nascimento esta inferior a ") +
             hoje.addMonths(-1200).toString(QStringLiteral("dd/MM/yyyy")),
         "edtNascimento"},
        {"born eleven days ahead", nome50, hoje.addDays(11), QDate(), 0, 0,
         QStringLiteral("A data de nascimento esta superior a ") +
             hoje.addDays(10).toString(QStringLiteral("dd/MM/yyyy")),
         "edtNascimento"},
        {"died the day before birth", nome50, hoje.addDays(10), hoje.addDays(9), 0, 0,
         QStringLiteral("A data de óbito está inferior a data de nascimento"), "edtObito"},
        {"a chip of 21", nome50, hoje.addDays(10), hoje.addDays(10), 21, 0,
         QStringLiteral("O Id do Chip deve ter no máximo 20 caracteres."), "edtChip"},
        {"a coat of 301", nome50, hoje.addDays(10), hoje.addDays(10), 20, 301,
         QStringLiteral("A descrição da pelagem deve ter no máximo 300 caracteres."), "edtPelagem"},
        {"everything at its limit", nome50, hoje.addDays(10), hoje.addDays(10), 20, 300, QString(),
         "btnAddProprietario"},
    };
    TlstPets *l = Lista();
    ASSERT_NE(nullptr, l);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        Clica(l, "BtnAdd");
        TfchPets *f = Ficha();
        ASSERT_NE(nullptr, f);
        auto *nome = f->findChild<QLineEdit *>(QStringLiteral("edtNome"));
        nome->setText(c.nomePet);
        Data(f, "edtNascimento")->setDate(c.nascimento.isValid() ? c.nascimento : Datas::ZeroDate());
        Data(f, "edtObito")->setDate(c.obito.isValid() ? c.obito : Datas::ZeroDate());
        f->findChild<QLineEdit *>(QStringLiteral("edtChip"))->setText(FchPetsTest_Texto(c.chip, QLatin1Char('1')));
        f->findChild<QLineEdit *>(QStringLiteral("edtPelagem"))
            ->setText(FchPetsTest_Texto(c.pelagem, QLatin1Char('P')));
        presenter->shown.clear();
        presenter->answers = {MsgResult::No};
        Clica(f, "BtnOk");
        ASSERT_EQ(1, presenter->shown.size());
        if (c.mensagem.isEmpty()) {
            EXPECT_EQ(QStringLiteral("O pet não possui proprietários, deseja continuar?"), presenter->shown[0].text);
        } else {
            EXPECT_EQ(c.mensagem, presenter->shown[0].text);
            EXPECT_EQ(MsgFlags::Information, presenter->shown[0].flags);
        }
        EXPECT_EQ(QStringLiteral("Ficha de Pet"), presenter->shown[0].caption);
        EXPECT_EQ(QString::fromLatin1(c.foco), Foco());
        EXPECT_TRUE(Aberto<TfchPets>());
    }
    EXPECT_EQ(0, Le(QStringLiteral("SELECT COUNT(*) FROM pets")).toInt());

    // Saved at every limit.
    presenter->answers = {MsgResult::Yes};
    Clica(Ficha(), "BtnOk");
    EXPECT_FALSE(Aberto<TfchPets>());
    EXPECT_EQ(QStringLiteral("50 20 300 ") + hoje.addDays(10).toString(Qt::ISODate) + QLatin1Char(' ') +
                  hoje.addDays(10).toString(Qt::ISODate),
              Le(QStringLiteral("SELECT CONCAT(CHAR_LENGTH(nome), ' ', CHAR_LENGTH(chip), ' ', CHAR_LENGTH(pelagem), "
                                "' ', dtNascimento, ' ', dtObito) FROM pets"))
                  .toString());
}

TEST_F(FchPetsTest, OwnersComeFromTheCustomerSearchOnceEachAndAreSavedWithThePet)
{
    REQUIRE_TEST_DB();
    Pessoa(10, QStringLiteral("ANA"), QStringLiteral("'3333-1111'"), QStringLiteral("'99999-0000'"));
    Pessoa(11, QStringLiteral("BRUNO"), QStringLiteral("'3333-2222'"));
    Pessoa(12, QStringLiteral("CARLA"));
    PetsTeste::Grava(
        QStringLiteral("INSERT INTO pessoas (idPessoa, razaoSocial, tpCliente) VALUES (13, 'ANABELA', 'N')"));
    TfchPets *f = AbrirFicha(0);
    ASSERT_NE(nullptr, f);
    Digita(f, "edtNome", QStringLiteral("rex"));

    TfchPets::ExecutarBusca = Escolher(QStringLiteral("ana"), QStringLiteral("ID"), 10);
    Clica(f, "btnAddProprietario");
    EXPECT_EQ(QStringLiteral("Lista auxiliar de pessoas"), buscaTitulo);
    EXPECT_EQ((QStringList{QStringLiteral("ID"), QStringLiteral("Razão Social"), QStringLiteral("Nome Fantasia"),
                           QStringLiteral("CPF/CNPJ"), QStringLiteral("Cidade"), QStringLiteral("UF"),
                           QStringLiteral("Bairro"), QStringLiteral("Logradouro"), QStringLiteral("Numero"),
                           QStringLiteral("Complemento"), QStringLiteral("Cep"), QStringLiteral("Telefone"),
                           QStringLiteral("Celular"), QStringLiteral("Email")}),
              buscaColunas);
    EXPECT_FALSE(buscaSql.contains(QStringLiteral("ana"))) << "the typed text reached the SQL";
    EXPECT_EQ(QStringList{QStringLiteral("10 ANA [3333-1111 / 99999-0000]")}, Donos(f));
    EXPECT_EQ(1, f->findChild<TDBGridEx *>(QStringLiteral("dbgProprietarios"))->model()->rowCount());

    // Only customers are offered.
    TfchPets::ExecutarBusca = [this](TlstAuxiliar &d) {
        d.edtConsulta->setText(QStringLiteral("ana"));
        d.Pesquisar(false);
        buscaColunas.clear();
        for (int i = 0; i < d.zrqAuxiliar->RecordCount(); ++i) {
            d.zrqAuxiliar->SetRecNo(i + 1);
            buscaColunas << d.zrqAuxiliar->FieldByName(QStringLiteral("Razão Social"))->AsString();
        }
        return int(QDialog::Rejected);
    };
    Clica(f, "btnAddProprietario");
    EXPECT_EQ(QStringList{QStringLiteral("ANA")}, buscaColunas);
    EXPECT_EQ(1, f->Proprietarios()->Count());

    presenter->shown.clear();
    TfchPets::ExecutarBusca = Escolher(QString(), QStringLiteral("ID"), 10);
    Clica(f, "btnAddProprietario");
    EXPECT_EQ(QStringList{QStringLiteral("ANA já consta como proprietário.")}, Mensagens());
    EXPECT_EQ(QStringLiteral("Lista auxiliar de pessoas"), presenter->shown[0].caption);
    EXPECT_EQ(MsgFlags::Error, presenter->shown[0].flags);
    EXPECT_EQ(1, f->Proprietarios()->Count());

    TfchPets::ExecutarBusca = Escolher(QString(), QStringLiteral("ID"), 11);
    Clica(f, "btnAddProprietario");
    // An owner added and removed again never reaches the database.
    TfchPets::ExecutarBusca = Escolher(QString(), QStringLiteral("ID"), 12);
    Clica(f, "btnAddProprietario");
    EXPECT_EQ(12, RemoverDono(f, 2));
    EXPECT_EQ(
        (QStringList{QStringLiteral("10 ANA [3333-1111 / 99999-0000]"), QStringLiteral("11 BRUNO [3333-2222 / ]")}),
        Donos(f));

    presenter->shown.clear();
    Clica(f, "BtnOk");
    EXPECT_EQ(QStringList(), Mensagens());
    EXPECT_FALSE(Aberto<TfchPets>());
    const int id = Le(QStringLiteral("SELECT idPet FROM pets WHERE nome = 'REX'")).toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(
        QStringLiteral("10,11"),
        Le(QStringLiteral("SELECT GROUP_CONCAT(idPessoa ORDER BY idPessoa) FROM pets_proprietarios WHERE idPet = %1")
               .arg(id))
            .toString());
    EXPECT_EQ(2, Le(QStringLiteral("SELECT COUNT(*) FROM pets_proprietarios")).toInt());
}

TEST_F(FchPetsTest, AStoredOwnerRemovedThenCancelledStaysLinkedAfterALaterCommit)
{
    REQUIRE_TEST_DB();
    Pessoa(10, QStringLiteral("ANA"));
    Pessoa(11, QStringLiteral("BRUNO"));
    Pet(1, QStringLiteral("REX"));
    Dono(1, 10);
    Dono(1, 11);
    TfchPets *f = AbrirFicha(1);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(2, f->Proprietarios()->Count());
    RemoverDono(f, 0);
    EXPECT_EQ(1, f->Proprietarios()->Count());
    EXPECT_EQ(1, f->findChild<TDBGridEx *>(QStringLiteral("dbgProprietarios"))->model()->rowCount());
    QSqlQuery q(dm->ZConnection->Db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM pets_proprietarios WHERE idPet = 1")) && q.next());
    EXPECT_EQ(2, q.value(0).toInt()) << "nothing is deleted before Salvar";
    Clica(f, "BtnCancel");
    EXPECT_FALSE(Aberto<TfchPets>());
    dm->ZConnection->Commit();
    EXPECT_EQ(2, Links(1));

    // Removed and chosen again, a stored owner needs no statement.
    f = AbrirFicha(1);
    ASSERT_NE(nullptr, f);
    const int removido = RemoverDono(f, 0);
    TfchPets::ExecutarBusca = Escolher(QString(), QStringLiteral("ID"), removido);
    Clica(f, "btnAddProprietario");
    EXPECT_EQ(2, f->Proprietarios()->Count());
    Clica(f, "BtnOk");
    EXPECT_FALSE(Aberto<TfchPets>());
    EXPECT_EQ(2, Links(1));

    // Removed and saved, the link goes.
    f = AbrirFicha(1);
    ASSERT_NE(nullptr, f);
    RemoverDono(f, 0);
    Clica(f, "BtnOk");
    EXPECT_EQ(QStringList(), Mensagens());
    EXPECT_FALSE(Aberto<TfchPets>());
    EXPECT_EQ(1, Links(1));
}

TEST_F(FchPetsTest, TheRecordEditsACopyAndAFailedSaveLeavesListAndTablesAsTheyWere)
{
    REQUIRE_TEST_DB();
    Pessoa(10, QStringLiteral("ANA"));
    Pet(1, QStringLiteral("REX"), QStringLiteral("'2015-03-09'"));
    Pet(2, QStringLiteral("TOBY"));
    TlstPets *l = Lista(1);
    ASSERT_NE(nullptr, l);
    TPetsDto *rex = l->Lista()->Find(QStringLiteral("IdPet"), 1);
    TfchPets *f = AbrirFicha(1);
    ASSERT_NE(nullptr, f);
    EXPECT_NE(rex, f->Dto());
    EXPECT_EQ(QStringLiteral("1"), Texto(f, "edtId"));
    EXPECT_EQ(QDate(2015, 3, 9), Data(f, "edtNascimento")->date());
    Digita(f, "edtNome", QStringLiteral("max"));
    TfchPets::ExecutarBusca = Escolher(QString(), QStringLiteral("ID"), 10);
    Clica(f, "btnAddProprietario");
    // The owner vanishes before the save: the link is refused, the pet's update undone.
    PetsTeste::Grava(QStringLiteral("DELETE FROM pessoas WHERE idPessoa = 10"));
    Clica(f, "BtnOk");
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_EQ(MsgFlags::Error, presenter->shown[0].flags);
    EXPECT_TRUE(presenter->shown[0].text.startsWith(QStringLiteral("pets_proprietarios: ")))
        << presenter->lastText().toStdString();
    EXPECT_TRUE(Aberto<TfchPets>());
    EXPECT_EQ(QStringLiteral("MAX"), Texto(f, "edtNome"));
    EXPECT_EQ(QStringLiteral("REX"), rex->Nome.Value());
    QSqlQuery q(dm->ZConnection->Db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT nome FROM pets WHERE idPet = 1")) && q.next());
    EXPECT_EQ(QStringLiteral("REX"), q.value(0).toString());

    // Without the owner the save goes through and the list's row shows it where it stood.
    presenter->shown.clear();
    RemoverDono(f, 0);
    presenter->answers = {MsgResult::Yes};
    Clica(f, "BtnOk");
    EXPECT_FALSE(Aberto<TfchPets>());
    EXPECT_EQ(rex, l->Lista()->Find(QStringLiteral("IdPet"), 1));
    EXPECT_EQ(QStringLiteral("MAX"), rex->Nome.Value());
    EXPECT_EQ(TState::Ready, rex->State());
    const int coluna = l->Lista()->FDMenTable()->ColumnIndex(QStringLiteral("nome"));
    EXPECT_EQ(QStringLiteral("MAX"), Grade(l)->model()->index(0, coluna).data().toString());
    EXPECT_EQ(QStringLiteral("MAX"), Le(QStringLiteral("SELECT nome FROM pets WHERE idPet = 1")).toString());
}

TEST_F(FchPetsTest, ARecordOutlivesItsListWindow)
{
    REQUIRE_TEST_DB();
    Pet(1, QStringLiteral("REX"));
    TfchPets *f = AbrirFicha(1);
    ASSERT_NE(nullptr, f);
    TlstPets *l = qobject_cast<TlstPets *>(MDI.FindForm(QStringLiteral("TlstPets")));
    ASSERT_NE(nullptr, l);
    Clica(l, "BtnOk");
    EXPECT_FALSE(Aberto<TlstPets>());
    Digita(f, "edtNome", QStringLiteral("max"));
    presenter->answers = {MsgResult::Yes};
    Clica(f, "BtnOk");
    EXPECT_FALSE(Aberto<TfchPets>());
    EXPECT_EQ(QStringLiteral("MAX"), Le(QStringLiteral("SELECT nome FROM pets WHERE idPet = 1")).toString());
}

TEST_F(FchPetsTest, APetWithASaleItemIsNotDeletedAndOneWithOnlyOwnersGoesWithItsLinks)
{
    REQUIRE_TEST_DB();
    Pessoa(10, QStringLiteral("ANA"));
    Pet(1, QStringLiteral("REX"));
    Pet(2, QStringLiteral("TOBY"));
    Dono(2, 10);
    PetsTeste::ItemDeVenda(1, 10);
    TlstPets *l = Lista(1);
    ASSERT_NE(nullptr, l);
    presenter->answers = {MsgResult::Yes};
    Clica(l, "BtnDelete");
    ASSERT_EQ(2, presenter->shown.size());
    EXPECT_EQ(QStringLiteral("Deseja apagar o registro atual?"), presenter->shown[0].text);
    EXPECT_EQ(MsgFlags::Question, presenter->shown[0].flags);
    EXPECT_TRUE(presenter->shown[1].text.startsWith(QStringLiteral("pets: "))) << presenter->lastText().toStdString();
    // The server's refusal said in Portuguese.
    EXPECT_TRUE(presenter->shown[1].text.contains(QStringLiteral("outros registros dependem dele")))
        << presenter->lastText().toStdString();
    EXPECT_EQ(MsgFlags::Error, presenter->shown[1].flags);
    EXPECT_EQ(QStringLiteral("Lista de Pets"), presenter->shown[1].caption);
    EXPECT_EQ(2, l->Lista()->Count());
    EXPECT_EQ(2, Le(QStringLiteral("SELECT COUNT(*) FROM pets")).toInt());

    presenter->shown.clear();
    const int linha = int(l->Lista()->IndexOf(l->Lista()->Find(QStringLiteral("IdPet"), 2)));
    Grade(l)->setCurrentIndex(Grade(l)->model()->index(linha, 1));
    presenter->answers = {MsgResult::Yes};
    Tecla(Grade(l), Qt::Key_Delete);
    EXPECT_EQ(QStringList{QStringLiteral("Deseja apagar o registro atual?")}, Mensagens());
    EXPECT_EQ(1, l->Lista()->Count());
    EXPECT_EQ(1, Grade(l)->model()->rowCount());
    EXPECT_EQ(0, Le(QStringLiteral("SELECT COUNT(*) FROM pets WHERE idPet = 2")).toInt());
    EXPECT_EQ(0, Links(2));
}

TEST_F(FchPetsTest, BuscarMovesToTheChosenPetWhenTheListHoldsIt)
{
    REQUIRE_TEST_DB();
    Pet(1, QStringLiteral("REX"), QStringLiteral("'2015-03-09'"));
    Pet(2, QStringLiteral("TOBY"));
    Pet(3, QStringLiteral("MIA"));
    TlstPets *l = Lista(1);
    ASSERT_NE(nullptr, l);
    TlstPets::ExecutarBusca = Escolher(QStringLiteral("09/03/2015"), QStringLiteral("ID"), 1);
    Clica(l, "BtnLocalizar");
    EXPECT_EQ(QStringLiteral("Lista auxiliar de Pets"), buscaTitulo);
    EXPECT_EQ((QStringList{QStringLiteral("ID"), QStringLiteral("Nome"), QStringLiteral("Especie"),
                           QStringLiteral("Raça"), QStringLiteral("Sexo"), QStringLiteral("Pelagem"),
                           QStringLiteral("Nascimento"), QStringLiteral("Chip")}),
              buscaColunas);
    EXPECT_FALSE(buscaSql.contains(QStringLiteral("09/03/2015")));

    TlstPets::ExecutarBusca = Escolher(QStringLiteral("mia"), QStringLiteral("ID"), 3);
    Clica(l, "BtnLocalizar");
    EXPECT_EQ(3, l->Lista()->GetObject()->IdPet.Value());
    // A pet saved elsewhere after the list opened: the grid stays.
    Pet(9, QStringLiteral("NOVO"));
    TlstPets::ExecutarBusca = Escolher(QStringLiteral("novo"), QStringLiteral("ID"), 9);
    Clica(l, "BtnLocalizar");
    EXPECT_EQ(3, l->Lista()->GetObject()->IdPet.Value());
}

TEST_F(FchPetsTest, WithoutTheRightsOfCadastroDePetsTheButtonsAreDisabled)
{
    REQUIRE_TEST_DB();
    Pet(1, QStringLiteral("REX"));
    RegistrarDireitosPets();
    QStringList direitos;
    for (const TDireitoExtra &d : TUserControl::CatalogoExtras()) {
        direitos << d.form + QLatin1Char('.') + d.control + QLatin1Char(' ') + d.caption + QLatin1Char(' ') + d.grupo;
    }
    EXPECT_EQ((QStringList{QStringLiteral("lstPets.BtnAdd Adicionar Cadastro de Pets"),
                           QStringLiteral("lstPets.BtnEdit Editar Cadastro de Pets"),
                           QStringLiteral("lstPets.BtnDelete Apagar Cadastro de Pets"),
                           QStringLiteral("fchPets.BtnOk Salvar Cadastro de Pets")}),
              direitos);
    TlstPets *l = Lista(1);
    ASSERT_NE(nullptr, l);
    for (const char *b : {"BtnAdd", "BtnEdit", "BtnDelete"}) {
        EXPECT_FALSE(Botao(l, b)->isEnabled()) << b;
    }
    EXPECT_TRUE(Botao(l, "BtnLocalizar")->isEnabled());
    Tecla(Grade(l), Qt::Key_Insert);
    Tecla(Grade(l), Qt::Key_F2);
    EXPECT_FALSE(Aberto<TfchPets>());
    EXPECT_TRUE(presenter->shown.isEmpty());
}

TEST_F(FchPetsTest, TheChartShowsTheChosenWeeksReadingsInTimeOrderOnlyOnceADateChanges)
{
    REQUIRE_TEST_DB();
    Pet(1, QStringLiteral("REX"));
    Pet(2, QStringLiteral("TOBY"));
    const QDate hoje = QDate::currentDate();
    const QDate segunda = hoje.addDays(1 - hoje.dayOfWeek());
    PetsTeste::SinalVital(1, hoje.toString(Qt::ISODate) + QStringLiteral(" 10:00:00"), QStringLiteral("7"),
                          QStringLiteral("38"), 110, 70, 80);
    PetsTeste::SinaisDaSemana(1, 2);
    TfchPets *f = AbrirFicha(1);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(segunda, Data(f, "dtpInicio")->date());
    EXPECT_EQ(segunda.addDays(6), Data(f, "dtpFim")->date());
    TGraficoSinaisVitais *g = f->Grafico();
    ASSERT_NE(nullptr, g);
    EXPECT_EQ(QStringLiteral("cxgSinais"), g->objectName());
    QStringList nomes;
    for (QLineSeries *s : g->Series()) {
        nomes << s->objectName();
        EXPECT_EQ(3, s->pen().width());
        EXPECT_EQ(0, s->count()) << "opening loads no readings";
    }
    EXPECT_EQ((QStringList{QStringLiteral("Peso"), QStringLiteral("Temp"), QStringLiteral("PressaoDia"),
                           QStringLiteral("PressaoSis"), QStringLiteral("FC")}),
              nomes);

    Data(f, "dtpInicio")->setDate(QDate(2024, 3, 4));
    Data(f, "dtpFim")->setDate(QDate(2024, 3, 10));
    EXPECT_EQ((QStringList{QStringLiteral("04/03/2024"), QStringLiteral("06/03/2024"), QStringLiteral("06/03/2024"),
                           QStringLiteral("10/03/2024")}),
              g->Rotulos());
    struct Case
    {
        const char *serie;
        QList<double> valores;
    };
    const Case cases[] = {
        {"Peso", {5.5, 5.7, 5.75, 6.125}},    {"Temp", {38.5, 38, 39.1, 38.9}}, {"PressaoDia", {80, 79, 82, 85}},
        {"PressaoSis", {120, 118, 125, 130}}, {"FC", {90, 92, 95, 100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.serie);
        QLineSeries *s = g->Serie(QString::fromLatin1(c.serie));
        ASSERT_NE(nullptr, s);
        ASSERT_EQ(c.valores.size(), s->count());
        for (int i = 0; i < s->count(); ++i) {
            EXPECT_DOUBLE_EQ(i, s->at(i).x());
            EXPECT_DOUBLE_EQ(c.valores.at(i), s->at(i).y());
        }
    }

    // The printout: the caption above the chart on one A4 page.
    QString titulo;
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("grafico.pdf"));
    TGraficoSinaisVitais::ExecutarPreview = [&](QPrintPreviewDialog &d) {
        titulo = d.windowTitle();
        QPdfWriter w(pdf);
        w.setPageSize(QPageSize(QPageSize::A4));
        g->PintarPagina(w, d.windowTitle());
    };
    Clica(f, "btnPrint");
    EXPECT_EQ(QStringLiteral("Ficha de Pet"), titulo);
    EXPECT_GT(QFileInfo(pdf).size(), 1000);

    // A new pet's chart stays empty whatever the period.
    TlstPets *l = qobject_cast<TlstPets *>(MDI.FindForm(QStringLiteral("TlstPets")));
    Clica(l, "BtnAdd");
    EXPECT_EQ(f, Ficha());
    EXPECT_EQ(0, g->Serie(QStringLiteral("Peso"))->count());
    Data(f, "dtpInicio")->setDate(QDate(2024, 3, 1));
    EXPECT_EQ(0, g->Serie(QStringLiteral("Peso"))->count());
}

// What is typed on the open pet record is dropped only when the operator says so: Adicionar with a
// new pet open only brings it to the front, another pet asks first.
TEST_F(FchPetsTest, WhatIsTypedOnAnOpenPetIsDroppedOnlyWhenTheOperatorSaysSo)
{
    REQUIRE_TEST_DB();
    Pet(1, QStringLiteral("REX"));
    auto *l = AbrirPeloMenu<TlstPets>("Pets1");
    ASSERT_NE(nullptr, l);
    Clica(l, "BtnAdd");
    TfchPets *f = Ficha();
    ASSERT_NE(nullptr, f);
    Digita(f, "edtNome", QStringLiteral("toby"));
    // Adicionar on the list again: the new pet comes to the front as it was.
    Ativar(l);
    presenter->shown.clear();
    Clica(l, "BtnAdd");
    EXPECT_EQ(f, principal->Ativa());
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("TOBY"), Texto(f, "edtNome"));
    // Editar of the stored pet asks; No keeps what was typed.
    Ativar(l);
    Grade(l)->setCurrentIndex(Grade(l)->model()->index(0, 1));
    presenter->answers = {MsgResult::No};
    Clica(l, "BtnEdit");
    EXPECT_EQ(QStringLiteral("A ficha do pet aberta tem alterações não salvas.\rDeseja descartá-las?"),
              presenter->lastText());
    EXPECT_EQ(f, principal->Ativa());
    EXPECT_EQ(QStringLiteral("TOBY"), Texto(f, "edtNome"));
    // Yes: the stored pet replaces the typed one.
    Ativar(l);
    presenter->answers = {MsgResult::Yes};
    Clica(l, "BtnEdit");
    EXPECT_EQ(f, principal->Ativa());
    EXPECT_EQ(QStringLiteral("1"), Texto(f, "edtId"));
    EXPECT_EQ(QStringLiteral("REX"), Texto(f, "edtNome"));
    // Nothing typed on it: another pet replaces it without a question.
    presenter->shown.clear();
    Ativar(l);
    Clica(l, "BtnAdd");
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("0"), Texto(f, "edtId"));
    EXPECT_EQ(0, Le(QStringLiteral("SELECT COUNT(*) FROM pets WHERE idPet <> 1")).toInt());
}

} // namespace Teste_uFchPets
