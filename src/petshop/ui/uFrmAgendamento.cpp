#include "petshop/ui/uFrmAgendamento.h"

#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/TextHelpersWidgets.h"
#include "core/ui/UlstAuxiliar.h"
#include "petshop/Blo.AgendaServ.h"
#include "petshop/Dto.AgendaServ.h"
#include "petshop/RegrasAgendaServ.h"
#include "petshop/VerificadorAgenda.h"
#include "petshop/ui/uFchPets.h"
#include "shell/ui/UBaseForm.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>
#include <exception>
#include <memory>

namespace {

const QString FrmAgendamento_Titulo = QStringLiteral("Agendamento");

const QStringList FrmAgendamento_SqlServicos{
    "SELECT",
    "  p.idProduto AS ID,",
    "  p.nome AS Nome,",
    "  p.un AS `Unid.`,",
    "  p.valVenda AS `Preço`,",
    "  p.referencia AS `Referência`,",
    "  g.descricao AS Grupo,",
    "  g.tipo,",
    "  g.comissaoVenda,",
    "  p.tipoProd",
    "FROM produtos AS p",
    "  LEFT JOIN grupo_produtos AS g ON (g.idGrupoProduto = p.idGrupoProduto)",
    "WHERE (p.status = 'A')",
    "  AND (p.tipoProd = 3)",
    "  AND (p.idProduto LIKE '%%'",
    "    OR p.nome LIKE '%%'",
    "    OR p.un LIKE '%%'",
    "    OR p.valVenda LIKE '%%'",
    "    OR p.referencia LIKE '%%'",
    "    OR g.descricao LIKE '%%')",
    "ORDER BY p.idProduto",
};

const QStringList FrmAgendamento_SqlVeterinarios{
    "SELECT",
    "  idPessoa AS ID,",
    "  razaoSocial AS Nome,",
    "  comissaoVenda",
    "FROM pessoas",
    "WHERE (tpVeterinario = 'S')",
    "  AND (idPessoa LIKE '%%'",
    "    OR razaoSocial LIKE '%%')",
    "ORDER BY idPessoa",
};

// The customers' search of the pet screens, with the RG/IE and the customer's classification.
QStringList FrmAgendamento_SqlClientes()
{
    QStringList sql = PetsSqlClientes();
    sql.insert(sql.indexOf(QStringLiteral("  p.cpfCnpj AS `CPF/CNPJ`,")) + 1, QStringLiteral("  p.rgIe AS `RG/IE`,"));
    sql.insert(sql.indexOf(QStringLiteral("  LEFT JOIN cidades AS c ON (c.codCidade = p.codCidade)")) + 1,
               QStringLiteral("  LEFT JOIN classificacao AS cl ON (cl.idClassificacao = p.idClassificacao)"));
    return sql;
}

QString FrmAgendamento_Codificado(const TDataSet &q, const char *aChave, const char *aNome)
{
    return QLatin1Char('[') + q.FieldByName(QLatin1String(aChave))->AsString() + QStringLiteral("] ") +
           q.FieldByName(QString::fromUtf8(aNome))->AsString();
}

QVBoxLayout *FrmAgendamento_Campo(const QString &aLegenda, QWidget *aControle)
{
    auto *v = new QVBoxLayout;
    v->setSpacing(2);
    auto *rotulo = new QLabel(aLegenda);
    rotulo->setBuddy(aControle);
    v->addWidget(rotulo);
    v->addWidget(aControle);
    return v;
}

} // namespace

TfrmAgendamento::TfrmAgendamento(QWidget *parent) : QDialog(parent), fConector(ConexaoCompartilhada())
{
    setObjectName(QStringLiteral("frmAgendamento"));
    setWindowTitle(FrmAgendamento_Titulo);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    edtData = new TDateEditEx(this);
    edtData->setObjectName(QStringLiteral("edtData"));
    cbHora = new TComboBoxEx2(this);
    cbHora->setObjectName(QStringLiteral("cbHora"));
    cbHora->SetAutoDrop(false);
    edtProduto = CampoBusca("edtProduto", &TfrmAgendamento::edtServicoPropertiesButtonClick);
    edtVeterinario = CampoBusca("edtVeterinario", &TfrmAgendamento::edtVeterinarioPropertiesButtonClick);
    edtCliente = CampoBusca("edtCliente", &TfrmAgendamento::edtClientePropertiesButtonClick);
    edtPet = CampoBusca("edtPet", &TfrmAgendamento::edtPetPropertiesButtonClick);

    auto *grade = new QGridLayout;
    grade->addLayout(FrmAgendamento_Campo(QStringLiteral("Data"), edtData), 0, 0);
    grade->addLayout(FrmAgendamento_Campo(QStringLiteral("Hora"), cbHora), 0, 1);
    grade->addLayout(FrmAgendamento_Campo(QStringLiteral("Produto"), edtProduto), 0, 2);
    grade->addLayout(FrmAgendamento_Campo(QStringLiteral("Veterinário"), edtVeterinario), 1, 0);
    grade->addLayout(FrmAgendamento_Campo(QStringLiteral("Cliente"), edtCliente), 1, 1);
    grade->addLayout(FrmAgendamento_Campo(QStringLiteral("Pet"), edtPet), 1, 2);
    grade->setColumnStretch(2, 1);

    BtnOk = new QPushButton(QStringLiteral("Salvar"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setToolTip(QStringLiteral("Salvar e Sair"));
    BtnOk->setAutoDefault(false);
    BtnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setToolTip(QStringLiteral("Cancelar e Sair"));
    BtnCancel->setAutoDefault(false);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(BtnOk);
    botoes->addWidget(BtnCancel);

    auto *v = new QVBoxLayout(this);
    v->addLayout(grade);
    v->addLayout(botoes);
    setFixedSize(694, 137);

    setTabOrder(edtData, cbHora);
    setTabOrder(cbHora, edtProduto);
    setTabOrder(edtProduto, edtVeterinario);
    setTabOrder(edtVeterinario, edtCliente);
    setTabOrder(edtCliente, edtPet);
    setTabOrder(edtPet, BtnOk);
    setTabOrder(BtnOk, BtnCancel);

    connect(BtnOk, &QPushButton::clicked, this, [this] { Protegido([this] { BtnOkClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Creation: today, the slots of the settings, no hour chosen.
    edtData->SetDate(QDate::currentDate());
    QStringList horas;
    if (fConector) {
        for (const QTime &t : RegrasAgendaServ::HorariosAgenda(*fConector)) {
            horas << RegrasAgendaServ::EntradaHora(t);
        }
    }
    cbHora->SetItems(horas);
    cbHora->SetItemIndex(-1);
}

TButtonEditEx *TfrmAgendamento::CampoBusca(const char *aNome, void (TfrmAgendamento::*aBusca)())
{
    auto *e = new TButtonEditEx(this);
    e->setObjectName(QLatin1String(aNome));
    e->setReadOnly(true);
    e->installEventFilter(this);
    connect(e, &TButtonEditEx::ButtonClick, this, [this, aBusca] { Protegido([this, aBusca] { (this->*aBusca)(); }); });
    return e;
}

void TfrmAgendamento::Protegido(const std::function<void()> &aCorpo)
{
    try {
        aCorpo();
    } catch (...) {
        ShowMessageBox(BLO::ExceptionText(std::current_exception()), FrmAgendamento_Titulo, MsgFlags::Error);
    }
}

void TfrmAgendamento::SetDto(TAgendaServDto *aDto)
{
    fDto = aDto;
    if (!fDto) {
        return;
    }
    const QStringList linhas = fDto->ToString().split(QLatin1Char('\r'));
    if (linhas.size() >= 5) {
        const QDateTime dh = fDto->DataHora.Value();
        edtData->SetDate(dh.date());
        cbHora->SetItemIndex(cbHora->findText(RegrasAgendaServ::EntradaHora(dh.time())));
        edtProduto->setText(linhas.at(1));
        edtVeterinario->setText(linhas.at(2));
        edtCliente->setText(linhas.at(4));
        edtPet->setText(linhas.at(3));
    } else {
        for (TButtonEditEx *e : {edtProduto, edtVeterinario, edtCliente, edtPet}) {
            e->setText(QStringLiteral("[0]"));
        }
    }
}

void TfrmAgendamento::edtServicoPropertiesButtonClick()
{
    PetsBuscar(this, *fConector, QStringLiteral("Lista de Serviços"), FrmAgendamento_SqlServicos, ExecutarBusca,
               [this](TDataSet &q) {
                   edtProduto->setText(FrmAgendamento_Codificado(q, "ID", "Nome"));
                   SetFocusSafe(edtVeterinario);
               },
               {QStringLiteral("tipo"), QStringLiteral("comissaoVenda"), QStringLiteral("tipoProd")});
}

void TfrmAgendamento::edtVeterinarioPropertiesButtonClick()
{
    PetsBuscar(this, *fConector, QStringLiteral("Lista auxiliar de Funcionários"), FrmAgendamento_SqlVeterinarios,
               ExecutarBusca,
               [this](TDataSet &q) {
                   edtVeterinario->setText(FrmAgendamento_Codificado(q, "ID", "Nome"));
                   SetFocusSafe(edtCliente);
               },
               {QStringLiteral("comissaoVenda")});
}

void TfrmAgendamento::edtClientePropertiesButtonClick()
{
    const qint64 antes =
        edtCliente->text().contains(QLatin1Char(']')) ? RegrasAgendaServ::ChaveCodificada(edtCliente->text()) : -1;
    PetsBuscar(this, *fConector, QStringLiteral("Lista auxiliar de Clientes"), FrmAgendamento_SqlClientes(),
               ExecutarBusca, [this, antes](TDataSet &q) {
                   edtCliente->setText(FrmAgendamento_Codificado(q, "ID", "Razão Social"));
                   // The pet of another customer is dropped.
                   if (RegrasAgendaServ::ChaveCodificada(edtCliente->text()) != antes) {
                       edtPet->clear();
                   }
                   SetFocusSafe(edtPet);
               });
}

void TfrmAgendamento::edtPetPropertiesButtonClick()
{
    const qint64 cliente = RegrasAgendaServ::ChaveCodificada(edtCliente->text());
    PetsBuscar(
        this, *fConector, QStringLiteral("Lista auxiliar de Pets"), PetsSqlPets(cliente > 0), ExecutarBusca,
        [this](TDataSet &q) {
            edtPet->setText(FrmAgendamento_Codificado(q, "ID", "Nome"));
            // The owner is taken as the customer.
            if (RegrasAgendaServ::ChaveCodificada(edtCliente->text()) < 1) {
                edtCliente->setText(FrmAgendamento_Codificado(q, "idPessoa", "Dono"));
            }
            SetFocusSafe(BtnOk);
        },
        {QStringLiteral("idPessoa")},
        [cliente](TlstAuxiliar &busca) {
            if (cliente > 0) {
                busca.zrqAuxiliar->SetParam(QStringLiteral("idCliente"), cliente);
            }
        });
}

TReturnBoolean TfrmAgendamento::ValidarAgendamento() const
{
    RegrasAgendaServ::TAgendamentoDigitado d;
    d.Data = edtData->date();
    d.Novo = !fDto || fDto->IdAgenda.Value() < 1;
    d.HoraEscolhida = cbHora->currentIndex() >= 0;
    d.Produto = edtProduto->text();
    d.Veterinario = edtVeterinario->text();
    d.Cliente = edtCliente->text();
    d.Pet = edtPet->text();
    return RegrasAgendaServ::ValidarAgendamento(d, QDate::currentDate());
}

TReturnBoolean TfrmAgendamento::SalvarAgendamento(TAgendaServDto &aDestino, bool aAssimMesmo,
                                                  QList<VerificadorAgenda::TConflito> *aConflitos)
{
    const QTime hora = RegrasAgendaServ::HoraAgenda(BracketCode(cbHora->currentText()), QTime());
    aDestino.DataHora.SetValue(QDateTime(edtData->date(), hora));
    aDestino.IdProduto.SetValue(RegrasAgendaServ::ChaveCodificada(edtProduto->text()));
    aDestino.Produto.SetValue(TextWithoutBracketCode(edtProduto->text()));
    aDestino.IdVendedor.SetValue(qint32(RegrasAgendaServ::ChaveCodificada(edtVeterinario->text())));
    aDestino.Vendedor.SetValue(TextWithoutBracketCode(edtVeterinario->text()));
    aDestino.IdCliente.SetValue(qint32(RegrasAgendaServ::ChaveCodificada(edtCliente->text())));
    aDestino.Cliente.SetValue(TextWithoutBracketCode(edtCliente->text()));
    aDestino.IdPet.SetValue(qint32(RegrasAgendaServ::ChaveCodificada(edtPet->text())));
    aDestino.Pet.SetValue(TextWithoutBracketCode(edtPet->text()));
    return VerificadorAgenda::Agendar(*fConector, aDestino, aAssimMesmo, aConflitos);
}

void TfrmAgendamento::BtnOkClick()
{
    if (!fDto) {
        throw EParamError(QStringLiteral("Informe o Dto"));
    }
    bool assimMesmo = false;
    for (;;) {
        // Written from a copy: the caller's object takes the values once they are committed, so a
        // refused save can simply be tried again.
        std::unique_ptr<TDto> copia = fDto->Clone();
        auto *agenda = static_cast<TAgendaServDto *>(copia.get());
        QString falha;
        bool falhou = false;
        bool gravado = false;
        QList<VerificadorAgenda::TConflito> conflitos;
        std::unique_ptr<TUnidadeTrabalho> unidade;
        try {
            unidade = std::make_unique<TUnidadeTrabalho>(*fConector);
            TReturnBoolean r = ValidarAgendamento();
            if (!r.HasError) {
                r = SalvarAgendamento(*agenda, assimMesmo, &conflitos);
            }
            if (r.HasError) {
                falhou = true;
                falha = r.Mensage;
            } else if (r.Value) {
                unidade->Confirmar();
                gravado = true;
            }
        } catch (...) {
            falhou = true;
            falha = BLO::ExceptionText(std::current_exception());
        }
        if (!gravado) {
            // Also with a collision: the professional's lock goes before the user is asked.
            try {
                if (unidade) {
                    unidade->Desfazer();
                }
            } catch (...) {
            }
        }
        if (falhou) {
            ShowMessageBox(falha, FrmAgendamento_Titulo, MsgFlags::Error);
            return;
        }
        if (!gravado) {
            if (conflitos.isEmpty() || assimMesmo) {
                return;
            }
            // A shop may book one professional twice on purpose, never by accident.
            const QString pergunta = QStringLiteral("Já existe agendamento de ") +
                                     TextWithoutBracketCode(edtVeterinario->text()).trimmed() + QStringLiteral(" às ") +
                                     conflitos.first().DataHora.toString(QStringLiteral("hh:mm")) +
                                     QStringLiteral(". Deseja agendar assim mesmo?");
            if (ShowMessageBox(pergunta, FrmAgendamento_Titulo, MsgFlags::Question) != MsgResult::Yes) {
                return;
            }
            assimMesmo = true;
            continue;
        }
        for (qsizetype i = 0; i < fDto->Properties().size(); ++i) {
            fDto->Properties().at(i).Field->Assign(*agenda->Properties().at(i).Field);
        }
        fDto->MarkRecorded();
        accept();
        return;
    }
}

bool TfrmAgendamento::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (auto *e = qobject_cast<TButtonEditEx *>(watched)) {
                emit e->ButtonClick();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAgendamento::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (BtnOk->isEnabled()) {
            BtnOk->click();
        }
        return;
    case Qt::Key_Escape:
        if (BtnCancel->isEnabled()) {
            BtnCancel->click();
        }
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
