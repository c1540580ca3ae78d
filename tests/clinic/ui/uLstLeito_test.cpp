// The beds under offscreen against the private server, opened from the menu "Leitos" with both
// screens' buttons in the rights group "Leitos": a new bed refused without an identification, then
// stored in upper case with its key; an edited bed stored and shown in its row; a bed that a
// hospitalisation uses refused on its foreign key and rolled back, still in the list and in the
// table; an unused bed deleted.
#include "TelasClinicaTeste.h"
#include "app/UTelas.h"
#include "clinic/ui/uLstLeito.h"
#include "core/ui/CategoryButtonsEx.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/MainMenuEx.h"
#include "core/ui/UMenuItemEx.h"
#include "shell/UUserControl.h"
#include "shell/ui/UMenuPrincipal.h"
#include "shell/ui/UfrmPermissoes.h"

namespace Teste_uLstLeito {

using namespace ClinicaTeste;

namespace {

class LstLeitoTest : public TelasClinicaTeste
{
protected:
    void SetUp() override
    {
        TelasClinicaTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        Grava(QStringLiteral("DELETE FROM leitos"));
        Grava(QStringLiteral("INSERT INTO leitos (idLeito, identificacao) VALUES (1, 'BAIA 1')"));
        Pessoa(20, QStringLiteral("ANA CLIENTE"));
        Produto(102, 4, QStringLiteral("DIARIA UTI"), QStringLiteral("250"));
        Venda(1, QStringLiteral("20"));
        Item(1, 1, 1, 102, QStringLiteral(", idLeito, status"), QStringLiteral(", 1, 1"));
    }
    void TearDown() override
    {
        TfrmPermissoes::SetMenuPrincipal(nullptr);
        principal.reset();
        TelasClinicaTeste::TearDown();
    }

    // The list as the menu opens it.
    TlstLeito *AbrirPeloMenu()
    {
        auto *menu = new TMainMenuEx(janela.get());
        janela->setMenuBar(menu);
        auto *botoes = new TCategoryButtonsEx(janela.get());
        principal = std::make_unique<TMenuPrincipal>(janela.get(), menu, botoes);
        principal->Conexao = dm->ZConnection;
        principal->Direitos = [](const QString &) { return true; };
        principal->Montar();
        RegistrarTelas(*principal);
        principal->AplicarDireitos();
        // Both screens' buttons are in the group "Leitos"; with nobody logged in a catalogued
        // button stays closed, so the rest of the test runs without the catalogue.
        QStringList grupos;
        for (const TDireitoExtra &d : TUserControl::CatalogoExtras()) {
            if (d.form == QLatin1String("lstLeito") || d.form == QLatin1String("fchLeito")) {
                grupos << d.form + QLatin1Char('.') + d.control + QLatin1Char(':') + d.grupo;
            }
        }
        EXPECT_EQ((QStringList{QStringLiteral("lstLeito.BtnAdd:Leitos"), QStringLiteral("lstLeito.BtnEdit:Leitos"),
                               QStringLiteral("lstLeito.BtnDelete:Leitos"), QStringLiteral("fchLeito.BtnOk:Leitos")}),
                  grupos);
        TUserControl::LimparCatalogoExtras();
        TMenuItemEx *item = principal->Item(QStringLiteral("Leitos1"));
        EXPECT_NE(nullptr, item);
        if (!item) {
            return nullptr;
        }
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        QApplication::setActiveWindow(janela.get());
        return MDI.FormCriado<TlstLeito>();
    }
    static TDBGridEx *Grade(QWidget *l) { return l->findChild<TDBGridEx *>(QStringLiteral("cxGrid1")); }
    static void Seleciona(QWidget *l, int linha)
    {
        TDBGridEx *g = Grade(l);
        g->setCurrentIndex(g->model()->index(linha, 0));
    }
    // The visible columns' captions, and the text of a row under a caption.
    static QStringList Colunas(QWidget *l)
    {
        TDBGridEx *g = Grade(l);
        QStringList r;
        for (int c = 0; c < g->model()->columnCount(); ++c) {
            if (!g->isColumnHidden(c)) {
                r << g->model()->headerData(c, Qt::Horizontal).toString();
            }
        }
        return r;
    }
    static QString Celula(QWidget *l, int linha, const QString &coluna)
    {
        TDBGridEx *g = Grade(l);
        for (int c = 0; c < g->model()->columnCount(); ++c) {
            if (g->model()->headerData(c, Qt::Horizontal).toString() == coluna) {
                return g->model()->index(linha, c).data().toString();
            }
        }
        return QStringLiteral("<sem coluna>");
    }
    static QStringList Identificacoes(const TObjLst<TLeitosDto> &lista)
    {
        QStringList r;
        for (const TLeitosDto *d : lista) {
            r << d->Identificacao.Value();
        }
        return r;
    }

    std::unique_ptr<TMenuPrincipal> principal;
};

TEST_F(LstLeitoTest, AddEditAndARefusedDeleteFromTheMenu)
{
    REQUIRE_TEST_DB();
    TlstLeito *l = AbrirPeloMenu();
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(QStringLiteral("Lista de Leitos"), l->windowTitle());
    ASSERT_EQ(1, l->Lista()->Count()) << presenter->lastText().toStdString();
    EXPECT_EQ((QStringList{QStringLiteral("ID"), QStringLiteral("Identificação")}), Colunas(l));
    EXPECT_TRUE(Botao(l, "BtnLocalizar") == nullptr || Botao(l, "BtnLocalizar")->isHidden());

    // Adicionar: the empty identification refused, nothing written.
    Clica(l, "BtnAdd");
    TfchLeito *f = MDI.FormCriado<TfchLeito>();
    ASSERT_NE(nullptr, f) << presenter->lastText().toStdString();
    EXPECT_EQ(QStringLiteral("Ficha de Leito"), f->windowTitle());
    EXPECT_EQ(QStringLiteral("0"), f->edtNumReg->text());
    presenter->shown.clear();
    Clica(f, "BtnOk");
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_EQ(QStringLiteral("Informe a identificação do leito"), presenter->shown[0].text);
    EXPECT_EQ(QStringLiteral("Ficha de Leito"), presenter->shown[0].caption);
    EXPECT_EQ(int(MsgFlags::Information), presenter->shown[0].flags & 0xF0);
    EXPECT_EQ(f->edtIdentificacao, f->focusWidget());
    EXPECT_EQ(1, Le(QStringLiteral("SELECT COUNT(*) FROM leitos")).toInt());
    EXPECT_EQ(1, l->Lista()->Count());

    // Typed in lower case, stored in upper case with a key of its own, in the list.
    Digita(f, "edtIdentificacao", QStringLiteral("baia 2"));
    Clica(f, "BtnOk");
    EXPECT_FALSE(Aberto<TfchLeito>()) << presenter->lastText().toStdString();
    ASSERT_EQ(2, l->Lista()->Count());
    const int novo = l->Lista()->Last()->IdLeito.Value();
    EXPECT_GT(novo, 0);
    EXPECT_EQ(QStringLiteral("BAIA 2"),
              Le(QStringLiteral("SELECT identificacao FROM leitos WHERE idLeito = %1").arg(novo)).toString());

    // Editar: the record shows the key; the new identification stored and in the row.
    Seleciona(l, 1);
    Clica(l, "BtnEdit");
    f = MDI.FormCriado<TfchLeito>();
    ASSERT_NE(nullptr, f) << "the list reaches its record screen";
    EXPECT_EQ(QString::number(novo), f->edtNumReg->text());
    EXPECT_EQ(QStringLiteral("BAIA 2"), f->edtIdentificacao->text());
    Digita(f, "edtIdentificacao", QStringLiteral("uti 3"));
    Clica(f, "BtnOk");
    EXPECT_FALSE(Aberto<TfchLeito>()) << presenter->lastText().toStdString();
    EXPECT_EQ((QStringList{QStringLiteral("BAIA 1"), QStringLiteral("UTI 3")}), Identificacoes(*l->Lista()));
    EXPECT_EQ(QStringLiteral("UTI 3"),
              Le(QStringLiteral("SELECT identificacao FROM leitos WHERE idLeito = %1").arg(novo)).toString());
    EXPECT_EQ(QStringLiteral("UTI 3"), Celula(l, 1, QStringLiteral("Identificação")));

    // Apagar the bed of the stay: refused on the foreign key and rolled back; the bed stays.
    Seleciona(l, 0);
    presenter->shown.clear();
    presenter->answers = {MsgResult::Yes};
    Clica(l, "BtnDelete");
    ASSERT_EQ(2, presenter->shown.size());
    EXPECT_EQ(QStringLiteral("Deseja apagar o registro atual?"), presenter->shown[0].text);
    EXPECT_EQ(QStringLiteral("Lista de Leitos"), presenter->shown[0].caption);
    // The server's refusal said in Portuguese (its constraint's name goes to the error log).
    EXPECT_TRUE(presenter->shown[1].text.contains(QStringLiteral("outros registros dependem dele")))
        << presenter->shown[1].text.toStdString();
    EXPECT_TRUE(presenter->shown[1].text.startsWith(QStringLiteral("leitos: ")))
        << presenter->shown[1].text.toStdString();
    EXPECT_EQ(int(MsgFlags::Error), presenter->shown[1].flags & 0xF0);
    EXPECT_EQ((QStringList{QStringLiteral("BAIA 1"), QStringLiteral("UTI 3")}), Identificacoes(*l->Lista()));
    EXPECT_EQ(1, Le(QStringLiteral("SELECT COUNT(*) FROM leitos WHERE idLeito = 1")).toInt());

    // Answering No changes nothing; Yes on the unused bed deletes it.
    Seleciona(l, 1);
    presenter->answers = {MsgResult::No};
    Clica(l, "BtnDelete");
    EXPECT_EQ(2, l->Lista()->Count());
    presenter->answers = {MsgResult::Yes};
    Clica(l, "BtnDelete");
    EXPECT_EQ((QStringList{QStringLiteral("BAIA 1")}), Identificacoes(*l->Lista()));
    EXPECT_EQ(0, Le(QStringLiteral("SELECT COUNT(*) FROM leitos WHERE idLeito = %1").arg(novo)).toInt());
}

} // namespace

} // namespace Teste_uLstLeito
