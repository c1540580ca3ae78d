#include "clinic/ui/uFchRegistroClinico.h"

#include "clinic/Blo.Amostras.h"
#include "clinic/Blo.AmostrasExames.h"
#include "clinic/Blo.Aplicacoes.h"
#include "clinic/Blo.ReceituarioPet.h"
#include "clinic/ui/uFchConsultasAplicacao.h"
#include "clinic/ui/uFchConsultasDialogo.h"
#include "clinic/ui/uFchConsultasExame.h"
#include "clinic/ui/uFchConsultasPrescricao.h"
#include "core/CodedItems.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "petshop/Blo.ItensVendas.Pet.h"
#include "shell/UUserControl.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QHBoxLayout>
#include <QList>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

TButtonEditEx *fchRegistroClinico_Picker(QWidget *aPai, const char *aNome)
{
    auto *e = new TButtonEditEx(aPai);
    e->setObjectName(QLatin1String(aNome));
    e->setReadOnly(true);
    e->setFixedWidth(300);
    return e;
}

// The rows a table access read, taken over by the screen's list in the order read.
template <class T> void fchRegistroClinico_Encher(TObjLst<T> &aLista, const TReturnObjLst<T> &aLidos)
{
    aLista.Clear();
    if (!aLidos.Value) {
        return;
    }
    for (T *d : QList<T *>(aLidos.Value->begin(), aLidos.Value->end())) {
        aLista.Add(aLidos.Value->Extract(d));
    }
}

bool fchRegistroClinico_Novo(const TDto &aDto)
{
    return aDto.State() == TState::New || aDto.State() == TState::Insert;
}

} // namespace

void RegistrarDireitosRegistroClinico(const QString &aTela, const QString &aGrupo, const TNomesReceituario &aNomes,
                                      const QList<std::pair<const char *, const char *>> &aProprios)
{
    QList<std::pair<const char *, const char *>> direitos{{"BtnOk", "Salvar"}};
    direitos << aProprios;
    direitos << QList<std::pair<const char *, const char *>>{
        {"btnExamesAdd", "Adicionar exame"},         {"btnExamesDelete", "Apagar exame"},
        {"btnExamesEdit", "Editar exame"},           {aNomes.Adicionar, "Adicionar prescrição"},
        {aNomes.Apagar, "Apagar prescrição"},        {aNomes.Editar, "Editar prescrição"},
        {"btnAplicarDose", "Aplicar Dose"},          {"btnAplicacoesAdd", "Adicionar aplicação"},
        {"btnAplicacoesDelete", "Apagar aplicação"}, {"btnAplicacoesEdit", "Editar aplicação"},
    };
    for (const auto &[nome, titulo] : direitos) {
        TUserControl::RegistrarDireitoExtra({aTela, QString::fromLatin1(nome), QString::fromUtf8(titulo), aGrupo});
    }
}

TfchRegistroClinico::TfchRegistroClinico(QWidget *parent) : TbaseFicha(parent)
{
    fDtoAmostra = std::make_shared<DtoAmostras::TAmostrasDto>();
    fListaAExames = std::make_unique<TObjLst<TExame>>(true, true);
    fListaReceituario = std::make_unique<TObjLst<TReceituario>>(true, true);
    fListaAplicacoes = std::make_unique<TObjLst<TAplicacao>>(true, true);
    fListaOutros = std::make_unique<TObjLst<TOutro>>(true, true);
    fReceituarioApagado = std::make_unique<TObjLst<TReceituario>>(true);
    fAplicacoesApagadas = std::make_unique<TObjLst<TAplicacao>>(true);
}

void TfchRegistroClinico::CriarClientePet()
{
    edtCliente = fchRegistroClinico_Picker(lgCabecalho, "edtCliente");
    edtPet = fchRegistroClinico_Picker(lgCabecalho, "edtPet");
    connect(edtCliente, &TButtonEditEx::ButtonClick, this, &TfchRegistroClinico::edtClientePropertiesButtonClick);
    connect(edtPet, &TButtonEditEx::ButtonClick, this, &TfchRegistroClinico::edtPetPropertiesButtonClick);
}

void TfchRegistroClinico::CriarAbas()
{
    tabs = new QTabWidget(lgCabecalho);
    tabs->setObjectName(QStringLiteral("tabs"));
}

void TfchRegistroClinico::CriarAbasClinicas(const TNomesReceituario &aNomes)
{
    QHBoxLayout *b = nullptr;
    gridExames = Aba(QStringLiteral("Exames"), "gridExames", &b);
    btnExamesAdd = Botao(b, "btnExamesAdd", QStringLiteral("Adicionar"));
    btnExamesDelete = Botao(b, "btnExamesDelete", QStringLiteral("Apagar"));
    btnExamesEdit = Botao(b, "btnExamesEdit", QStringLiteral("Editar"));
    gridReceituario = Aba(QStringLiteral("Receituário"), "gridReceituario", &b);
    btnReceituarioAdd = Botao(b, aNomes.Adicionar, QStringLiteral("Adicionar"));
    btnReceituarioDelete = Botao(b, aNomes.Apagar, QStringLiteral("Apagar"));
    btnReceituarioEdit = Botao(b, aNomes.Editar, QStringLiteral("Editar"));
    btnAplicarDose = Botao(b, "btnAplicarDose", QStringLiteral("Aplicar Dose"));
    gridAplicacoes = Aba(QStringLiteral("Aplicações"), "gridAplicacoes", &b);
    btnAplicacoesAdd = Botao(b, "btnAplicacoesAdd", QStringLiteral("Adicionar"));
    btnAplicacoesDelete = Botao(b, "btnAplicacoesDelete", QStringLiteral("Apagar"));
    btnAplicacoesEdit = Botao(b, "btnAplicacoesEdit", QStringLiteral("Editar"));
    gridOutros = Aba(QStringLiteral("Outros"), "gridOutros", nullptr);
    connect(btnExamesAdd, &QPushButton::clicked, this, &TfchRegistroClinico::btnExamesAddClick);
    connect(btnExamesEdit, &QPushButton::clicked, this, &TfchRegistroClinico::btnExamesEditClick);
    connect(btnExamesDelete, &QPushButton::clicked, this, &TfchRegistroClinico::btnExamesDeleteClick);
    connect(btnReceituarioAdd, &QPushButton::clicked, this, &TfchRegistroClinico::btnReceituarioAddClick);
    connect(btnReceituarioEdit, &QPushButton::clicked, this, &TfchRegistroClinico::btnReceituarioEditClick);
    connect(btnReceituarioDelete, &QPushButton::clicked, this, &TfchRegistroClinico::btnReceituarioDeleteClick);
    connect(btnAplicarDose, &QPushButton::clicked, this, &TfchRegistroClinico::btnAplicarDoseClick);
    connect(btnAplicacoesAdd, &QPushButton::clicked, this, &TfchRegistroClinico::btnAplicacoesAddClick);
    connect(btnAplicacoesEdit, &QPushButton::clicked, this, &TfchRegistroClinico::btnAplicacoesEditClick);
    connect(btnAplicacoesDelete, &QPushButton::clicked, this, &TfchRegistroClinico::btnAplicacoesDeleteClick);
    // A double click on a row edits it, as its tab's "Editar" would.
    const auto duplo = [this](TDBGridEx *aGrade, QPushButton *aBotao) {
        connect(aGrade, &QAbstractItemView::doubleClicked, this, [aBotao] {
            if (aBotao->isEnabled() && aBotao->isVisible()) {
                aBotao->click();
            }
        });
    };
    duplo(gridExames, btnExamesEdit);
    duplo(gridReceituario, btnReceituarioEdit);
    duplo(gridAplicacoes, btnAplicacoesEdit);
}

TfchRegistroClinico::~TfchRegistroClinico() = default;

TDBGridEx *TfchRegistroClinico::Aba(const QString &aTitulo, const char *aNome, QHBoxLayout **aBotoes)
{
    auto *pagina = new QWidget(tabs);
    auto *v = new QVBoxLayout(pagina);
    if (aBotoes) {
        *aBotoes = new QHBoxLayout;
        (*aBotoes)->addStretch();
        v->addLayout(*aBotoes);
    }
    auto *g = new TDBGridEx(pagina);
    g->setObjectName(QLatin1String(aNome));
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addWidget(g);
    tabs->addTab(pagina, aTitulo);
    return g;
}

QPushButton *TfchRegistroClinico::Botao(QHBoxLayout *aLinha, const char *aNome, const QString &aTitulo)
{
    auto *b = new QPushButton(aTitulo, tabs);
    b->setObjectName(QLatin1String(aNome));
    aLinha->addWidget(b);
    return b;
}

void TfchRegistroClinico::CompletarAplicacao(TAplicacao &, bool) {}

void TfchRegistroClinico::ReceitaConfirmada(TReceituario &) {}

void TfchRegistroClinico::PetEscolhido() {}

qint64 TfchRegistroClinico::Codigo(const QString &aTexto)
{
    if (!aTexto.contains(QLatin1Char(']'))) {
        return -1;
    }
    return CodeFromBracketText(aTexto).toLongLong();
}

QString TfchRegistroClinico::Codificado(qint64 aCodigo, const QString &aTexto)
{
    return QLatin1Char('[') + QString::number(aCodigo) + QStringLiteral("] ") + aTexto;
}

qint32 TfchRegistroClinico::IdPet() const
{
    return qint32(qMax<qint64>(0, Codigo(edtPet->text())));
}

qint32 TfchRegistroClinico::IdCliente() const
{
    return qint32(qMax<qint64>(0, Codigo(edtCliente->text())));
}

int TfchRegistroClinico::Dialogo(QDialog &aDialogo)
{
    return ExecutarDialogo ? ExecutarDialogo(aDialogo) : aDialogo.exec();
}

bool TfchRegistroClinico::Pesquisar(const QString &aTitulo, const QStringList &aSql, const QStringList &aOcultar,
                                    const std::function<void(TDataSet &)> &aEscolha)
{
    return ConsultasDialogo_Pesquisar(this, *fConector, ExecutarBusca, aTitulo, aSql, aOcultar, aEscolha);
}

bool TfchRegistroClinico::CarregarExames(qint64 aIdVendaItem, qint64 aIdVenda)
{
    BloAmostras::TAmostrasBlo amostras(fConector);
    const TReturnCustom<DtoAmostras::TAmostrasDto> a = amostras.SelectByIdVendaItem(aIdVendaItem);
    if (a.HasError) {
        ShowMessageBox(a.Mensage, windowTitle(), MsgFlags::Information);
        return false;
    }
    fDtoAmostra = a.Value ? a.Value : std::make_shared<DtoAmostras::TAmostrasDto>();
    BloAmostrasExames::TAmostrasExamesBlo blo(fConector);
    blo.SetObjectsOwnInList(false);
    const TReturnObjLst<TExame> r = blo.SelectByIdVenda(aIdVenda);
    if (r.HasError) {
        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        return true;
    }
    fchRegistroClinico_Encher(*fListaAExames, r);
    return true;
}

void TfchRegistroClinico::CarregarReceituario(qint64 aIdVendaItem)
{
    fReceituarioApagado->Clear();
    BloReceituarioPet::TReceituarioPetBlo blo(fConector);
    blo.SetObjectsOwnInList(false);
    const TReturnObjLst<TReceituario> r = blo.SelectByIdVendaItem(aIdVendaItem);
    if (r.HasError) {
        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Information);
        return;
    }
    fchRegistroClinico_Encher(*fListaReceituario, r);
}

void TfchRegistroClinico::CarregarAplicacoes(qint64 aIdVenda)
{
    fAplicacoesApagadas->Clear();
    BloAplicacoes::TAplicacoesBlo blo(fConector);
    blo.SetObjectsOwnInList(false);
    const TReturnObjLst<TAplicacao> r = blo.SelectIdVenda(aIdVenda);
    if (r.HasError) {
        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
        return;
    }
    fchRegistroClinico_Encher(*fListaAplicacoes, r);
}

void TfchRegistroClinico::CarregarOutros(qint64 aIdVenda, TTipoProd aTipoProprio)
{
    BloItensVendasPet::TItensVendasBlo blo(fConector);
    blo.SetObjectsOwnInList(false);
    const TReturnObjLst<TOutro> r = blo.SelectAllExcept(aIdVenda, aTipoProprio);
    if (r.HasError) {
        ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Information);
        return;
    }
    fchRegistroClinico_Encher(*fListaOutros, r);
}

void TfchRegistroClinico::edtClientePropertiesButtonClick()
{
    Guard("edtClientePropertiesButtonClick", [this] {
        if (!TemRegistro() || !edtCliente->Button()->isEnabled()) {
            return;
        }
        const QStringList sql{
            "SELECT p.idPessoa AS ID, p.razaoSocial AS `Razão Social`, p.nomeFantasia AS `Nome Fantasia`,",
            "  p.cpfCnpj AS `CPF/CNPJ`, p.rgIe AS `RG/IE`, c.Cidade, c.UF, p.Bairro, p.Logradouro, p.Numero,",
            "  p.Complemento, p.Cep, p.tel AS Telefone, p.cel AS Celular, p.email AS Email",
            "FROM pessoas p",
            "LEFT JOIN cidades c ON c.codCidade = p.codCidade",
            "LEFT JOIN classificacao cl ON cl.idClassificacao = p.idClassificacao",
            "WHERE p.tpCliente = 'S'",
            "  AND (p.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%' OR p.nomeFantasia LIKE '%%'",
            "  OR p.cpfCnpj LIKE '%%' OR c.Cidade LIKE '%%' OR c.UF LIKE '%%' OR p.Bairro LIKE '%%'",
            "  OR p.Logradouro LIKE '%%' OR p.Numero LIKE '%%' OR p.Complemento LIKE '%%' OR p.tel LIKE '%%'",
            "  OR p.cel LIKE '%%' OR p.email LIKE '%%')",
            "ORDER BY p.idPessoa"};
        const qint64 antes = Codigo(edtCliente->text());
        if (Pesquisar(QStringLiteral("Lista auxiliar de Clientes"), sql, {}, [this, antes](TDataSet &q) {
                const qint64 id = q.FieldByName(QStringLiteral("ID"))->Value().toLongLong();
                edtCliente->setText(Codificado(id, q.FieldByName(QStringLiteral("Razão Social"))->AsString()));
                // Another customer's pet does not stay.
                if (id != antes) {
                    edtPet->clear();
                }
            })) {
            edtPet->setFocus(Qt::OtherFocusReason);
        }
    });
}

void TfchRegistroClinico::edtPetPropertiesButtonClick()
{
    Guard("edtPetPropertiesButtonClick", [this] {
        if (!TemRegistro() || !edtPet->Button()->isEnabled()) {
            return;
        }
        const qint64 cliente = Codigo(edtCliente->text());
        QStringList sql{"SELECT p.idPet AS ID, p.nome AS Nome, pp.idPessoa, pe.razaoSocial AS Dono,",
                        "  p.especie AS Especie, p.raca AS `Raça`, p.sexo AS Sexo, p.pelagem AS Pelagem,",
                        "  p.dtNascimento AS `Dt. Nascimento`, p.chip AS Chip, p.dtObito AS `Dt. Óbito`",
                        "FROM pets p",
                        "JOIN pets_proprietarios pp ON pp.idPet = p.idPet",
                        "JOIN pessoas pe ON pe.idPessoa = pp.idPessoa",
                        "WHERE (p.idPet LIKE '%%' OR p.nome LIKE '%%' OR p.especie LIKE '%%' OR p.raca LIKE '%%'",
                        "  OR p.sexo LIKE '%%' OR p.pelagem LIKE '%%' OR p.chip LIKE '%%'",
                        "  OR DATE_FORMAT(p.dtNascimento, '%d/%m/%Y') LIKE '%%'",
                        "  OR DATE_FORMAT(p.dtObito, '%d/%m/%Y') LIKE '%%')"};
        if (cliente > 0) {
            // A number of our own making, not typed text.
            sql << QStringLiteral("  AND pp.idPessoa = %1").arg(cliente);
        }
        // A pet of several owners is listed once.
        sql << QStringLiteral("GROUP BY p.idPet");
        if (Pesquisar(QStringLiteral("Lista auxiliar de Pets"), sql, {QStringLiteral("idPessoa")},
                      [this, cliente](TDataSet &q) {
                          edtPet->setText(Codificado(q.FieldByName(QStringLiteral("ID"))->Value().toLongLong(),
                                                     q.FieldByName(QStringLiteral("Nome"))->AsString()));
                          if (cliente < 1) {
                              edtCliente->setText(
                                  Codificado(q.FieldByName(QStringLiteral("idPessoa"))->Value().toLongLong(),
                                             q.FieldByName(QStringLiteral("Dono"))->AsString()));
                          }
                      })) {
            PetEscolhido();
        }
    });
}

void TfchRegistroClinico::btnExamesAddClick()
{
    Guard("btnExamesAddClick", [this] {
        if (!TemRegistro() || !PodeAgir(btnExamesAdd)) {
            return;
        }
        auto exame = std::make_unique<TExame>();
        exame->DataHora.SetValue(DataHoraItem());
        exame->IdPet.SetValue(IdPet());
        exame->Pet.SetValue(TextWithoutBracketCode(edtPet->text()));
        TfchConsultasExame d(this);
        d.fConector = fConector;
        d.SetDto(exame.get());
        if (Dialogo(d) != TfchConsultasDialogo::ResultadoCancel) {
            fListaAExames->Add(exame.release());
        }
    });
}

void TfchRegistroClinico::btnExamesEditClick()
{
    Guard("btnExamesEditClick", [this] {
        TExame *exame = fListaAExames->GetObject();
        if (!TemRegistro() || !PodeAgir(btnExamesEdit) || !exame) {
            return;
        }
        TfchConsultasExame d(this);
        d.fConector = fConector;
        d.SetDto(exame);
        Dialogo(d);
    });
}

void TfchRegistroClinico::btnExamesDeleteClick()
{
    Guard("btnExamesDeleteClick", [this] {
        TExame *exame = fListaAExames->GetObject();
        if (!TemRegistro() || !PodeAgir(btnExamesDelete) || !exame ||
            ShowMessageBox(QStringLiteral("Deseja apagar o exame?"), windowTitle(), MsgFlags::Question) !=
                MsgResult::Yes) {
            return;
        }
        // A stored exam belongs to the laboratory's work from then on.
        if (!fchRegistroClinico_Novo(*exame)) {
            ShowMessageBox(QStringLiteral("Exames registrados para analise só podem ser excluidos pelo analista"),
                           windowTitle(), MsgFlags::Information);
            return;
        }
        fListaAExames->Remove(exame);
    });
}

void TfchRegistroClinico::btnReceituarioAddClick()
{
    Guard("btnReceituarioAddClick", [this] {
        if (!TemRegistro() || !PodeAgir(btnReceituarioAdd)) {
            return;
        }
        auto receita = std::make_unique<TReceituario>();
        const auto [prescritor, nome] = Prescritor();
        receita->IdPrescritor.SetValue(prescritor);
        receita->Prescritor.SetValue(nome);
        receita->DhInicio.SetValue(QDateTime::currentDateTime());
        TfchConsultasPrescricao d(this);
        d.fConector = fConector;
        d.SetDto(receita.get());
        if (Dialogo(d) != TfchConsultasDialogo::ResultadoCancel) {
            TReceituario *nova = receita.release();
            fListaReceituario->Add(nova);
            ReceitaConfirmada(*nova);
        }
    });
}

void TfchRegistroClinico::btnReceituarioEditClick()
{
    Guard("btnReceituarioEditClick", [this] {
        TReceituario *receita = fListaReceituario->GetObject();
        if (!TemRegistro() || !PodeAgir(btnReceituarioEdit) || !receita) {
            return;
        }
        TfchConsultasPrescricao d(this);
        d.fConector = fConector;
        d.SetDto(receita);
        if (Dialogo(d) != TfchConsultasDialogo::ResultadoCancel) {
            ReceitaConfirmada(*receita);
        }
    });
}

void TfchRegistroClinico::btnReceituarioDeleteClick()
{
    Guard("btnReceituarioDeleteClick", [this] {
        TReceituario *receita = fListaReceituario->GetObject();
        if (!TemRegistro() || !PodeAgir(btnReceituarioDelete) || !receita ||
            ShowMessageBox(QStringLiteral("Deseja apagar a prescrição?"), windowTitle(), MsgFlags::Question) !=
                MsgResult::Yes) {
            return;
        }
        ApagarReceita(*receita);
    });
}

void TfchRegistroClinico::btnAplicarDoseClick()
{
    Guard("btnAplicarDoseClick", [this] {
        TReceituario *receita = fListaReceituario->GetObject();
        if (!TemRegistro() || !PodeAgir(btnAplicarDose) || !receita) {
            return;
        }
        // The dose the prescription says, of its medicine and at its price.
        auto aplicacao = std::make_unique<TAplicacao>();
        aplicacao->IdReceituarioPet.SetValue(receita->IdReceituarioPet.Value());
        aplicacao->IdProduto.SetValue(receita->IdProduto.Value());
        aplicacao->Nome.SetValue(receita->Nome.Value());
        aplicacao->IdCliente.SetValue(IdCliente());
        aplicacao->Cliente.SetValue(TextWithoutBracketCode(edtCliente->text()));
        aplicacao->IdPet.SetValue(IdPet());
        aplicacao->Pet.SetValue(TextWithoutBracketCode(edtPet->text()));
        aplicacao->DataHora.SetValue(DataHoraItem());
        aplicacao->Status.SetValue(DtoAplicacoes::TStatus::Pendente);
        aplicacao->Dosagem.SetValue(receita->Dosagem.Value());
        aplicacao->ValUn.SetValue(receita->ValUn.Value());
        aplicacao->VSubTotal.SetValue(receita->ValUn.Value());
        aplicacao->VTotal.SetValue(receita->ValUn.Value());
        CompletarAplicacao(*aplicacao, true);
        TfchConsultasAplicacao d(this);
        d.fConector = fConector;
        d.SetDto(aplicacao.get());
        if (Dialogo(d) != TfchConsultasDialogo::ResultadoCancel) {
            fListaAplicacoes->Add(aplicacao.release());
        }
    });
}

void TfchRegistroClinico::btnAplicacoesAddClick()
{
    Guard("btnAplicacoesAddClick", [this] {
        if (!TemRegistro() || !PodeAgir(btnAplicacoesAdd)) {
            return;
        }
        auto aplicacao = std::make_unique<TAplicacao>();
        aplicacao->IdPet.SetValue(IdPet());
        aplicacao->Pet.SetValue(TextWithoutBracketCode(edtPet->text()));
        aplicacao->DataHora.SetValue(DataHoraItem());
        aplicacao->Status.SetValue(DtoAplicacoes::TStatus::Pendente);
        CompletarAplicacao(*aplicacao, false);
        TfchConsultasAplicacao d(this);
        d.fConector = fConector;
        d.ListaReceituario = fListaReceituario.get();
        d.SetDto(aplicacao.get());
        if (Dialogo(d) != TfchConsultasDialogo::ResultadoCancel) {
            fListaAplicacoes->Add(aplicacao.release());
        }
    });
}

void TfchRegistroClinico::btnAplicacoesEditClick()
{
    Guard("btnAplicacoesEditClick", [this] {
        TAplicacao *aplicacao = fListaAplicacoes->GetObject();
        if (!TemRegistro() || !PodeAgir(btnAplicacoesEdit) || !aplicacao) {
            return;
        }
        TfchConsultasAplicacao d(this);
        d.fConector = fConector;
        d.ListaReceituario = fListaReceituario.get();
        d.SetDto(aplicacao);
        Dialogo(d);
    });
}

void TfchRegistroClinico::btnAplicacoesDeleteClick()
{
    Guard("btnAplicacoesDeleteClick", [this] {
        TAplicacao *aplicacao = fListaAplicacoes->GetObject();
        if (!TemRegistro() || !PodeAgir(btnAplicacoesDelete) || !aplicacao ||
            ShowMessageBox(QStringLiteral("Deseja apagar a aplicação?"), windowTitle(), MsgFlags::Question) !=
                MsgResult::Yes) {
            return;
        }
        ApagarAplicacao(*aplicacao);
    });
}
