// The data-object bases under the offscreen platform: a list and a record screen over a small
// data object and its table (add, edit on a copy, saves that fail at the post, at the commit or
// with the session lost and keep the object to be written, a missing value, delete with
// confirmation and a refused delete that undoes only itself, the open record screen brought to
// the front, the rights), the record screen's keys, the buttons a descendant does not handle,
// and the master-detail frame's keys.
#include "TelaBaseTeste.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/EditEx.h"
#include "shell/ui/Base.Ficha.h"
#include "shell/ui/Base.Lista.h"
#include "shell/ui/Base.MestreDetalhe.h"

#include <QDateEdit>
#include <QPlainTextEdit>
#include <functional>

namespace Teste_Base_Lista {

class TMarcaBaseDto : public TDto
{
public:
    TIntegerField IdMarca{this, "idMarca", "Código", TKeyField::PrimaryKey, 0};
    TStringField Descricao{this, "descricao", "Descrição", TKeyField::Normal, "", 40};

    QString GetTableName() const override { return QStringLiteral("marcas_dto"); }
    std::unique_ptr<TDto> Create() const override { return std::make_unique<TMarcaBaseDto>(); }
};

class TfchMarcaBase : public TbaseFichaDto<TMarcaBaseDto>
{
    Q_OBJECT
public:
    TfchMarcaBase()
    {
        setWindowTitle(QStringLiteral("Marca"));
        fConector = TelaBaseTeste_Conexao();
        edtCodigo = new TEditEx(lgCabecalho);
        edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
        AddCampo(QStringLiteral("Código"), edtCodigo);
        edtDescricao = new TEditEx(lgCabecalho);
        edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
        AddCampo(QStringLiteral("Descrição"), edtDescricao, 2);
        memObs = new QPlainTextEdit(lgCabecalho);
        memObs->setObjectName(QStringLiteral("memObs"));
        AddCampo(QStringLiteral("Obs"), memObs);
        dtData = new QDateEdit(lgCabecalho);
        dtData->setObjectName(QStringLiteral("dtData"));
        AddCampo(QStringLiteral("Data"), dtData);
    }
    static TConexao *(*TelaBaseTeste_Conexao)();
    QPlainTextEdit *memObs;
    QDateEdit *dtData;

protected:
    void Preencher(const TMarcaBaseDto &d) override
    {
        edtCodigo->setText(d.IdMarca.Value() ? QString::number(d.IdMarca.Value()) : QString());
        edtDescricao->setText(d.Descricao.Value());
    }
    bool Validar() override { return Exigir(edtDescricao, QStringLiteral("Informe a descrição.")); }
    void Gravar(TMarcaBaseDto &d) override
    {
        d.IdMarca.SetValue(edtCodigo->text().toInt());
        d.Descricao.SetValue(edtDescricao->text());
    }
    TReturnBoolean Postar(TMarcaBaseDto &d) override
    {
        const TReturnBoolean r = TbaseFichaDto<TMarcaBaseDto>::Postar(d);
        if (AposPostar) {
            AposPostar();
        }
        return r;
    }

public:
    // Runs between the post and the commit (a test's hook).
    static inline std::function<void()> AposPostar;

private:
    TEditEx *edtCodigo;
    TEditEx *edtDescricao;
};
TConexao *(*TfchMarcaBase::TelaBaseTeste_Conexao)() = nullptr;

class TlstMarcaBase : public TbaseListaDto<TMarcaBaseDto>
{
    Q_OBJECT
public:
    TlstMarcaBase()
    {
        setWindowTitle(QStringLiteral("Marcas"));
        fConector = TfchMarcaBase::TelaBaseTeste_Conexao();
        Ficha = TFormClass::Of<TfchMarcaBase>();
    }
    TDBGridEx *Grade() const { return cxGrid1; }

protected:
    TReturnObjLst<TMarcaBaseDto> Carregar() override
    {
        TBLO<TMarcaBaseDto> blo(fConector);
        blo.SetCreateDataSet(true);
        return blo.GetList(blo.GetDefaultSelect() << QStringLiteral("ORDER BY idMarca"));
    }
};

// A list and a record screen that handle nothing.
class TlstNadaBase : public TbaseLista
{
    Q_OBJECT
};
class TfchNadaBase : public TbaseFicha
{
    Q_OBJECT
public:
    TfchNadaBase()
    {
        edtNome = new TEditEx(lgCabecalho);
        edtNome->setObjectName(QStringLiteral("edtNome"));
        AddCampo(QStringLiteral("Nome"), edtNome);
    }
    TEditEx *edtNome;
};

// A master-detail frame whose buttons count their clicks.
class TfmdContaBase : public TbaseMestreDetalhe
{
    Q_OBJECT
public:
    TfmdContaBase()
    {
        for (QPushButton *b : {BtnAdd, BtnDelete, BtnEdit, BtnOk}) {
            connect(b, &QPushButton::clicked, this, [this, b] { cliques << b->objectName(); });
        }
        edtNome = new TEditEx(lgCabecalho);
        edtNome->setObjectName(QStringLiteral("edtNome"));
        AddCampo(QStringLiteral("Nome"), edtNome);
        memObs = new QPlainTextEdit(lgCabecalho);
        AddCampo(QStringLiteral("Obs"), memObs);
    }
    QStringList cliques;
    TEditEx *edtNome;
    QPlainTextEdit *memObs;
    TDBGridEx *Grade() const { return cxGrid1; }
};

class BaseDtoTest : public TelaBaseTeste
{
protected:
    void prepare() override
    {
        TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS produtos_dto"));
        TestDb::Exec(QStringLiteral("DROP TABLE IF EXISTS marcas_dto"));
        TestDb::Exec(QStringLiteral("CREATE TABLE marcas_dto (idMarca INT PRIMARY KEY, descricao VARCHAR(40) NOT NULL, "
                                    "UNIQUE KEY uk_descricao (descricao))"));
        TestDb::Exec(QStringLiteral("INSERT INTO marcas_dto VALUES (1, 'RACAO'), (2, 'AREIA')"));
        TfchMarcaBase::TelaBaseTeste_Conexao = [] { return TelaBaseTeste::Conexao(); };
        TfchMarcaBase::AposPostar = nullptr;
    }
    TfchMarcaBase *Ficha() { return qobject_cast<TfchMarcaBase *>(MDI.FindForm(QStringLiteral("TfchMarcaBase"))); }
    TlstMarcaBase *AbrirLista(int linha)
    {
        TlstMarcaBase *l = Abrir<TlstMarcaBase>();
        l->Grade()->setCurrentIndex(l->Grade()->model()->index(linha, 0));
        return l;
    }
    static QString Descricoes(const TObjLst<TMarcaBaseDto> &lista)
    {
        QStringList l;
        for (const TMarcaBaseDto *d : lista) {
            l << d->Descricao.Value();
        }
        return l.join(QLatin1Char(','));
    }
};

TEST_F(BaseDtoTest, AddingThroughTheRecordScreenSavesCommitsAndShowsTheRow)
{
    REQUIRE_TEST_DB();
    TlstMarcaBase *l = AbrirLista(0);
    ASSERT_NE(nullptr, l);
    ASSERT_NE(nullptr, l->Lista()) << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("RACAO,AREIA"), Descricoes(*l->Lista()));
    EXPECT_EQ(2, l->Grade()->model()->rowCount());
    Tecla(l->Grade(), Qt::Key_Insert);
    TfchMarcaBase *f = Ficha();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(TDataSetState::dsInsert, f->State);
    Digita(f, "edtCodigo", QStringLiteral("3"));
    Digita(f, "edtDescricao", QStringLiteral("petisco"));
    Tecla(f->findChild<QLineEdit *>(QStringLiteral("edtDescricao")), Qt::Key_Return);
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_FALSE(Aberto<TfchMarcaBase>());
    EXPECT_EQ(QStringLiteral("RACAO,AREIA,PETISCO"), Descricoes(*l->Lista()));
    EXPECT_EQ(3, l->Grade()->model()->rowCount());
    EXPECT_EQ(QStringLiteral("PETISCO"), Gravado(QStringLiteral("SELECT descricao FROM marcas_dto WHERE idMarca = 3")));
}

TEST_F(BaseDtoTest, AFailedSaveRollsBackKeepsTheTypedTextAndLeavesTheListAlone)
{
    REQUIRE_TEST_DB();
    TlstMarcaBase *l = AbrirLista(1); // AREIA
    Tecla(l->Grade(), Qt::Key_F2);
    TfchMarcaBase *f = Ficha();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(TDataSetState::dsEdit, f->State);
    EXPECT_EQ(QStringLiteral("AREIA"), Texto(f, "edtDescricao"));
    Digita(f, "edtDescricao", QStringLiteral("Racao")); // taken by the other row
    Clica(f, "BtnOk");
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_EQ(MsgFlags::Error, presenter->shown[0].flags);
    EXPECT_TRUE(Aberto<TfchMarcaBase>());
    EXPECT_EQ(QStringLiteral("RACAO"), Texto(f, "edtDescricao"));
    EXPECT_EQ(QStringLiteral("RACAO,AREIA"), Descricoes(*l->Lista()));
    EXPECT_EQ(QStringLiteral("AREIA"),
              NaTransacao(QStringLiteral("SELECT descricao FROM marcas_dto WHERE idMarca = 2")));

    presenter->shown.clear();
    Digita(f, "edtDescricao", QString());
    Clica(f, "BtnOk");
    EXPECT_EQ(QStringList{QStringLiteral("Informe a descrição.")}, Mensagens());
    EXPECT_EQ(f->findChild<QLineEdit *>(QStringLiteral("edtDescricao")), QApplication::focusWidget());

    Tecla(f->findChild<QLineEdit *>(QStringLiteral("edtDescricao")), Qt::Key_Escape);
    EXPECT_FALSE(Aberto<TfchMarcaBase>());
    EXPECT_EQ(QStringLiteral("RACAO,AREIA"), Descricoes(*l->Lista()));

    // Edited again and saved, the list shows the saved object.
    l->Grade()->setCurrentIndex(l->Grade()->model()->index(1, 0));
    Clica(l, "BtnEdit");
    ASSERT_NE(nullptr, Ficha());
    Digita(Ficha(), "edtDescricao", QStringLiteral("Areia Fina"));
    Clica(Ficha(), "BtnOk");
    EXPECT_FALSE(Aberto<TfchMarcaBase>());
    EXPECT_EQ(QStringLiteral("RACAO,AREIA FINA"), Descricoes(*l->Lista()));
    EXPECT_EQ(QStringLiteral("AREIA FINA"),
              Gravado(QStringLiteral("SELECT descricao FROM marcas_dto WHERE idMarca = 2")));
}

// A save that does not reach the database (refused at the post, the commit refused, the session
// lost between them) leaves the record screen open with what was typed and the object still to
// be written; once the cause is gone, Salvar again writes it exactly once and the list shows it.
TEST_F(BaseDtoTest, ASaveThatDoesNotReachTheDatabaseKeepsTheObjectToBeWritten)
{
    REQUIRE_TEST_DB();
    enum class Falha { Restricao, CommitRecusado, ConexaoPerdida };
    struct Case
    {
        const char *nome;
        Falha falha;
        const char *digitado;
        const char *corrigido; // typed again before the second Salvar; nullptr: the same
    };
    const Case cases[] = {
        {"constraint at the post", Falha::Restricao, "racao", "Petisco"},
        {"commit refused", Falha::CommitRecusado, "Petisco", nullptr},
        {"connection killed between post and commit", Falha::ConexaoPerdida, "Petisco", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        presenter->shown.clear();
        TlstMarcaBase *l = AbrirLista(0);
        ASSERT_NE(nullptr, l);
        Clica(l, "BtnAdd");
        TfchMarcaBase *f = Ficha();
        ASSERT_NE(nullptr, f);
        Digita(f, "edtCodigo", QStringLiteral("3"));
        Digita(f, "edtDescricao", QString::fromLatin1(c.digitado));
        const QString digitado = QString::fromLatin1(c.digitado).toUpper();
        if (c.falha == Falha::CommitRecusado) {
            RecusarCommit();
        }
        if (c.falha == Falha::ConexaoPerdida) {
            TfchMarcaBase::AposPostar = [id = IdSessao()] {
                TfchMarcaBase::AposPostar = nullptr;
                DerrubarSessao(id);
            };
        }
        Clica(f, "BtnOk");
        ASSERT_EQ(1, presenter->shown.size());
        EXPECT_EQ(MsgFlags::Error, presenter->shown[0].flags);
        EXPECT_TRUE(Aberto<TfchMarcaBase>());
        EXPECT_EQ(TDataSetState::dsInsert, f->State);
        EXPECT_EQ(digitado, Texto(f, "edtDescricao"));
        ASSERT_NE(nullptr, f->Dto());
        EXPECT_NE(TState::Ready, f->Dto()->State()); // still to be written
        EXPECT_EQ(QStringLiteral("RACAO,AREIA"), Descricoes(*l->Lista()));
        if (c.falha == Falha::CommitRecusado) {
            AceitarCommit();
        } else if (c.falha == Falha::ConexaoPerdida) {
            ASSERT_TRUE(conexao->Reconnect());
        }
        EXPECT_EQ(0, NaTransacao(QStringLiteral("SELECT COUNT(*) FROM marcas_dto WHERE idMarca = 3")).toInt());

        const QString final = c.corrigido ? QString::fromLatin1(c.corrigido).toUpper() : digitado;
        if (c.corrigido) {
            Digita(f, "edtDescricao", QString::fromLatin1(c.corrigido));
        }
        presenter->shown.clear();
        Clica(f, "BtnOk");
        EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
        EXPECT_FALSE(Aberto<TfchMarcaBase>());
        EXPECT_EQ(QStringLiteral("RACAO,AREIA,") + final, Descricoes(*l->Lista()));
        EXPECT_EQ(1, Gravado(QStringLiteral("SELECT COUNT(*) FROM marcas_dto WHERE idMarca = 3")).toInt());
        EXPECT_EQ(final, Gravado(QStringLiteral("SELECT descricao FROM marcas_dto WHERE idMarca = 3")).toString());

        Clica(l, "BtnOk");
        EXPECT_FALSE(Aberto<TlstMarcaBase>());
        TestDb::Exec(QStringLiteral("DELETE FROM marcas_dto WHERE idMarca > 2"));
    }
}

// Adicionar or Editar while the record screen is open keeps what is typed there and brings it to
// the front.
TEST_F(BaseDtoTest, AddingOrEditingAgainBringsTheOpenRecordScreenToTheFront)
{
    REQUIRE_TEST_DB();
    TlstMarcaBase *l = AbrirLista(0);
    Clica(l, "BtnAdd");
    TfchMarcaBase *f = Ficha();
    ASSERT_NE(nullptr, f);
    Digita(f, "edtCodigo", QStringLiteral("3"));
    Digita(f, "edtDescricao", QStringLiteral("Meio digitada"));
    TMarcaBaseDto *dto = f->Dto();
    for (const char *botao : {"BtnAdd", "BtnEdit"}) {
        SCOPED_TRACE(botao);
        area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(l->parentWidget()));
        ASSERT_EQ(l->parentWidget(), area->activeSubWindow());
        Clica(l, botao);
        EXPECT_EQ(f, Ficha());
        EXPECT_EQ(f->parentWidget(), area->activeSubWindow());
        EXPECT_EQ(dto, f->Dto());
        EXPECT_EQ(TDataSetState::dsInsert, f->State);
        EXPECT_EQ(QStringLiteral("MEIO DIGITADA"), Texto(f, "edtDescricao"));
    }
    Clica(f, "BtnOk");
    EXPECT_FALSE(Aberto<TfchMarcaBase>());
    EXPECT_EQ(QStringLiteral("RACAO,AREIA,MEIO DIGITADA"), Descricoes(*l->Lista()));
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
}

// A delete the database refuses undoes only itself (another screen's pending rows stay) and
// leaves the object in the list as it was.
TEST_F(BaseDtoTest, AFailedDeleteLeavesOtherScreensPendingRows)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("CREATE TABLE produtos_dto (idProduto INT PRIMARY KEY, idMarca INT, "
                                "FOREIGN KEY (idMarca) REFERENCES marcas_dto (idMarca))"));
    TestDb::Exec(QStringLiteral("INSERT INTO produtos_dto VALUES (1, 1)")); // RACAO is in use
    TlstMarcaBase *l = AbrirLista(0);
    NaTransacao(QStringLiteral("INSERT INTO produtos_dto VALUES (2, 2)")); // another screen's, not committed
    presenter->answers = {MsgResult::Yes};
    Clica(l, "BtnDelete");
    ASSERT_EQ(2, presenter->shown.size());
    EXPECT_EQ(MsgFlags::Error, presenter->shown[1].flags);
    EXPECT_EQ(2, NaTransacao(QStringLiteral("SELECT COUNT(*) FROM produtos_dto")).toInt());
    EXPECT_EQ(QStringLiteral("RACAO,AREIA"), Descricoes(*l->Lista()));
    EXPECT_EQ(2, Gravado(QStringLiteral("SELECT COUNT(*) FROM marcas_dto")).toInt());

    // The object was not marked deleted: edited and saved, it is written.
    presenter->shown.clear();
    l->Grade()->setCurrentIndex(l->Grade()->model()->index(0, 0));
    Clica(l, "BtnEdit");
    ASSERT_NE(nullptr, Ficha());
    Digita(Ficha(), "edtDescricao", QStringLiteral("Racao Premium"));
    Clica(Ficha(), "BtnOk");
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("RACAO PREMIUM"),
              Gravado(QStringLiteral("SELECT descricao FROM marcas_dto WHERE idMarca = 1")).toString());
}

TEST_F(BaseDtoTest, DeleteAsksAndCommits)
{
    REQUIRE_TEST_DB();
    TlstMarcaBase *l = AbrirLista(0);
    presenter->answers = {MsgResult::No, MsgResult::Yes};
    Tecla(l->Grade(), Qt::Key_Delete);
    EXPECT_EQ(QStringLiteral("RACAO,AREIA"), Descricoes(*l->Lista()));
    Clica(l, "BtnDelete");
    EXPECT_EQ((QStringList{QStringLiteral("Deseja apagar o registro atual?"),
                           QStringLiteral("Deseja apagar o registro atual?")}),
              Mensagens());
    EXPECT_EQ(QStringLiteral("AREIA"), Descricoes(*l->Lista()));
    EXPECT_EQ(1, Gravado(QStringLiteral("SELECT COUNT(*) FROM marcas_dto")).toInt());
}

TEST_F(BaseDtoTest, WithoutTheRightToEditF2AndDoubleClickDoNothing)
{
    REQUIRE_TEST_DB();
    TUserControl::RegistrarDireitoExtra({QStringLiteral("lstMarcaBase"), QStringLiteral("BtnEdit"),
                                         QStringLiteral("Editar"), QStringLiteral("Marcas")});
    TlstMarcaBase *l = AbrirLista(0);
    EXPECT_FALSE(Botao(l, "BtnEdit")->isEnabled());
    Tecla(l->Grade(), Qt::Key_F2);
    DuploClique(l->Grade(), 0, 1);
    EXPECT_FALSE(Aberto<TfchMarcaBase>());
    EXPECT_TRUE(presenter->shown.isEmpty());
}

TEST_F(BaseDtoTest, RecordScreenKeys)
{
    REQUIRE_TEST_DB();
    TlstMarcaBase *l = AbrirLista(0);
    struct Case
    {
        const char *controle;
        Qt::Key tecla;
        bool fecha;
    };
    const Case cases[] = {
        {"memObs", Qt::Key_Return, false}, // a new line
        {"memObs", Qt::Key_Escape, false},
        {"dtData", Qt::Key_Return, false}, // the date box's own edit keeps its Enter
        {"edtDescricao", Qt::Key_Escape, true},
        {"edtDescricao", Qt::Key_Return, true}, // saves (the row is unchanged)
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.controle) + " " + std::to_string(c.tecla));
        if (!Ficha()) {
            Clica(l, "BtnEdit");
        }
        TfchMarcaBase *f = Ficha();
        ASSERT_NE(nullptr, f);
        QWidget *w = f->findChild<QWidget *>(QString::fromLatin1(c.controle));
        if (auto *d = qobject_cast<QDateEdit *>(w)) {
            w = d->findChild<QLineEdit *>();
        }
        Tecla(w, c.tecla);
        EXPECT_EQ(!c.fecha, Aberto<TfchMarcaBase>());
    }
    EXPECT_TRUE(presenter->shown.isEmpty()) << presenter->lastText().toStdString();
}

TEST_F(BaseDtoTest, ButtonsWithoutHandlersAreHidden)
{
    REQUIRE_TEST_DB();
    TlstNadaBase *l = Abrir<TlstNadaBase>();
    ASSERT_NE(nullptr, l);
    for (const char *b : {"BtnPrint", "BtnLocalizar", "BtnAdd", "BtnDelete", "BtnEdit"}) {
        EXPECT_FALSE(Botao(l, b)->isVisible()) << b;
    }
    EXPECT_TRUE(Botao(l, "BtnOk")->isVisible());

    TfchNadaBase *f = Abrir<TfchNadaBase>();
    ASSERT_NE(nullptr, f);
    EXPECT_FALSE(Botao(f, "BtnOk")->isVisible());
    EXPECT_TRUE(Botao(f, "BtnCancel")->isVisible());
    Tecla(f->edtNome, Qt::Key_Return);
    EXPECT_TRUE(Aberto<TfchNadaBase>());
    Tecla(f->edtNome, Qt::Key_Escape);
    EXPECT_FALSE(Aberto<TfchNadaBase>());

    Tecla(l->findChild<TDBGridEx *>(), Qt::Key_Escape);
    EXPECT_FALSE(Aberto<TlstNadaBase>());
}

TEST_F(BaseDtoTest, MasterDetailKeysPressTheirButtons)
{
    REQUIRE_TEST_DB();
    TfmdContaBase *m = Abrir<TfmdContaBase>();
    ASSERT_NE(nullptr, m);
    EXPECT_FALSE(Botao(m, "BtnPrint")->isVisible());
    EXPECT_FALSE(Botao(m, "BtnLocalizar")->isVisible());
    EXPECT_TRUE(m->findChild<QLineEdit *>(QStringLiteral("edtNumReg"))->isReadOnly());
    struct Case
    {
        const char *nome;
        bool naGrade; // else in the master's name field
        Qt::Key tecla;
        const char *botao; // nullptr: none pressed
    };
    const Case cases[] = {
        {"Insert", true, Qt::Key_Insert, "BtnAdd"},
        {"F2", true, Qt::Key_F2, "BtnEdit"},
        {"Delete on the grid", true, Qt::Key_Delete, "BtnDelete"},
        {"Delete in a field", false, Qt::Key_Delete, nullptr},
        {"Enter in a field", false, Qt::Key_Return, "BtnOk"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        m->cliques.clear();
        Tecla(c.naGrade ? static_cast<QWidget *>(m->Grade()) : m->edtNome, c.tecla);
        EXPECT_EQ(c.botao ? QStringList{QString::fromLatin1(c.botao)} : QStringList(), m->cliques);
    }
    m->cliques.clear();
    Tecla(m->memObs, Qt::Key_Return);
    Tecla(m->memObs, Qt::Key_Escape);
    EXPECT_TRUE(m->cliques.isEmpty());
    EXPECT_TRUE(Aberto<TfmdContaBase>());
    Tecla(m->edtNome, Qt::Key_Escape);
    EXPECT_FALSE(Aberto<TfmdContaBase>());
}

} // namespace Teste_Base_Lista

#include "Base.Lista_test.moc"
