#include "relations/ui/UlstEntrega.h"

#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "relations/UEntrega.h"
#include "relations/URota.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/IrParaLinha.h"
#include "core/ui/UMDI.h"
#include "relations/ui/UfmdEntrega.h"
#include "relations/ui/UfrmGerarEntregas.h"
#include "relations/ui/UrptComprovanteEntregaParcial.h"
#include "shell/UUserControl.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

TDataSet *UlstEntrega_Query()
{
    return DM1 ? DM1->zqEntrega : nullptr;
}

} // namespace

void RegistrarDireitosEntregas()
{
    const QString grupo = QStringLiteral("Entregas");
    const char *const botoes[][2] = {{"BtnAdd", "Adicionar Entrega"},
                                     {"BtnEdit", "Editar Entrega"},
                                     {"BtnDelete", "Apagar Entrega"},
                                     {"btnGerarEntregas", "Gerar Entregas"}};
    for (const auto &b : botoes) {
        TUserControl::RegistrarDireitoExtra(
            {QStringLiteral("lstEntrega"), QString::fromLatin1(b[0]), QString::fromUtf8(b[1]), grupo});
    }
    const char *const ficha[][2] = {
        {"BtnAdd", "Adicionar Item"}, {"BtnEdit", "Editar Item"}, {"BtnDelete", "Apagar Item"}, {"BtnOk", "Salvar Entrega"}};
    for (const auto &b : ficha) {
        TUserControl::RegistrarDireitoExtra(
            {QStringLiteral("fmdEntrega"), QString::fromLatin1(b[0]), QString::fromUtf8(b[1]), grupo});
    }
    TUserControl::RegistrarDireitoExtra({QStringLiteral("fchEntrega"), QStringLiteral("BtnOk"), QStringLiteral("Salvar Item"), grupo});
}

TlstEntrega::TlstEntrega()
{
    setWindowTitle(QStringLiteral("Lista de entregas"));
    SetZQMestre(UlstEntrega_Query());
    Ficha = TFormClass::Of<TfmdEntrega>();
    auto *filtros = new QWidget(this);
    auto *v = new QVBoxLayout(filtros);
    v->setContentsMargins(0, 0, 0, 0);
    auto *l1 = new QHBoxLayout();
    const auto radio = [&](QRadioButton *&r, const char *nome, const QString &texto) {
        r = new QRadioButton(texto, filtros);
        r->setObjectName(QString::fromLatin1(nome));
        l1->addWidget(r);
    };
    radio(rbTodos, "rbTodos", QStringLiteral("Todos"));
    radio(rbGeracao, "rbGeracao", QStringLiteral("Gerado em"));
    radio(rbSaida, "rbSaida", QStringLiteral("Dt. Saída"));
    radio(rbEntrega, "rbEntrega", QStringLiteral("Dt. Entrega"));
    rbTodos->setChecked(true);
    const QDate hoje = QDate::currentDate();
    const QDate segunda = hoje.addDays(1 - hoje.dayOfWeek());
    l1->addWidget(new QLabel(QStringLiteral("De "), filtros));
    dtDe = new QDateEdit(segunda, filtros);
    dtDe->setObjectName(QStringLiteral("dtDe"));
    l1->addWidget(dtDe);
    l1->addWidget(new QLabel(QStringLiteral(" a "), filtros));
    dtAte = new QDateEdit(segunda.addDays(6), filtros);
    dtAte->setObjectName(QStringLiteral("dtAte"));
    l1->addWidget(dtAte);
    for (QDateEdit *d : {dtDe, dtAte}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    l1->addStretch(1);
    auto *l2 = new QHBoxLayout();
    l2->addWidget(new QLabel(QStringLiteral("Rota"), filtros));
    cbRota = new QComboBox(filtros);
    cbRota->setObjectName(QStringLiteral("cbRota"));
    cbRota->addItem(QStringLiteral(" - Todos"), 0);
    if (TConexao *c = ConexaoCompartilhada()) {
        QSqlQuery q(c->Db());
        if (q.exec(QStringLiteral("SELECT idRota, nome FROM rotas ORDER BY idRota"))) {
            while (q.next()) {
                cbRota->addItem(QStringLiteral("[%1] %2").arg(q.value(0).toString(), q.value(1).toString()), q.value(0));
            }
        }
    }
    l2->addWidget(cbRota, 1);
    l2->addWidget(new QLabel(QStringLiteral("Situação"), filtros));
    cbSituacao = new QComboBox(filtros);
    cbSituacao->setObjectName(QStringLiteral("cbSituacao"));
    cbSituacao->addItem(QStringLiteral(" - Todas"), QString());
    for (const TTipoEntrega t : {TTipoEntrega::teAguardando, TTipoEntrega::teSaiuParaEntrega, TTipoEntrega::teEntregue,
                                 TTipoEntrega::teRecusada}) {
        cbSituacao->addItem(TipoEntregaLegenda(t), TipoEntregaToStr(t));
    }
    l2->addWidget(cbSituacao, 1);
    l2->addWidget(new QLabel(QStringLiteral("Cliente"), filtros));
    edtCliente = new QLineEdit(filtros);
    edtCliente->setObjectName(QStringLiteral("edtCliente"));
    edtCliente->setReadOnly(true);
    l2->addWidget(edtCliente, 2);
    btnCliente = new QPushButton(QStringLiteral(". . ."), filtros);
    btnCliente->setObjectName(QStringLiteral("btnCliente"));
    btnCliente->setAutoDefault(false);
    l2->addWidget(btnCliente);
    btnGerarEntregas = new QPushButton(QStringLiteral("Gerar Entregas"), filtros);
    btnGerarEntregas->setObjectName(QStringLiteral("btnGerarEntregas"));
    btnGerarEntregas->setAutoDefault(false);
    l2->addWidget(btnGerarEntregas);
    btnRota = new QPushButton(QStringLiteral("Rota"), filtros);
    btnRota->setObjectName(QStringLiteral("btnRota"));
    btnRota->setAutoDefault(false);
    l2->addWidget(btnRota);
    v->addLayout(l1);
    v->addLayout(l2);
    if (m_layout) {
        m_layout->insertWidget(0, filtros);
    }
    const auto filtrar = [this] { Guard("Filtrar", [this] { Filtrar(); }); };
    for (QRadioButton *r : {rbTodos, rbGeracao, rbSaida, rbEntrega}) {
        connect(r, &QRadioButton::toggled, this, [filtrar](bool marcado) {
            if (marcado) {
                filtrar();
            }
        });
    }
    connect(dtDe, &QDateEdit::dateChanged, this, filtrar);
    connect(dtAte, &QDateEdit::dateChanged, this, filtrar);
    // A route chosen takes effect at once.
    connect(cbRota, &QComboBox::currentIndexChanged, this, filtrar);
    connect(cbSituacao, &QComboBox::currentIndexChanged, this, filtrar);
    connect(btnCliente, &QPushButton::clicked, this, [this] { Guard("btnClienteClick", [this] { btnClienteClick(); }); });
    connect(btnGerarEntregas, &QPushButton::clicked, this,
            [this] { Guard("btnGerarEntregasClick", [this] { btnGerarEntregasClick(); }); });
    connect(btnRota, &QPushButton::clicked, this, [this] { Guard("btnRotaClick", [this] { btnRotaClick(); }); });
    connect(BtnLocalizar, &QPushButton::clicked, this, [this] { Guard("BtnLocalizarClick", [this] { BtnLocalizarClick(); }); });
    // The state set by hand from the grid's menu (no dates, no responsible).
    pmSituacao = new QMenu(this);
    pmSituacao->setObjectName(QStringLiteral("pmSituacao"));
    const char *const situacoes[][2] = {{"Aguardando", "A"}, {"Saiu para entrega", "S"}, {"Entregue", "E"}, {"Recusa", "R"}};
    for (const auto &s : situacoes) {
        const QString codigo = QString::fromLatin1(s[1]);
        pmSituacao->addAction(QString::fromUtf8(s[0]), this,
                              [this, codigo] { Guard("pmSituacaoClick", [this, codigo] { MudarSituacao(codigo); }); });
    }
    cxGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmSituacao->popup(cxGrid1->viewport()->mapToGlobal(p)); });
}

void TlstEntrega::FormShow()
{
    TlstBase::FormShow();
    BtnAdd->setEnabled(false);
    Guard("FormShow", [this] { Filtrar(); });
}

void TlstEntrega::Filtrar()
{
    TDataSet *q = ZQMestre();
    if (!q) {
        return;
    }
    const QStringList condicoes = Condicoes(*q);
    if (condicoes.isEmpty()) {
        SQLRemoveWhere(*q, true);
    } else if (!AddSQLCondition(*q, QStringLiteral("(") + condicoes.join(QStringLiteral(") AND (")) + QLatin1Char(')'))) {
        return;
    }
    if (!q->Active()) {
        q->Open();
    }
    SetZQMestre(q);
}

QStringList TlstEntrega::Condicoes(TDataSet &q) const
{
    QStringList condicoes;
    // The period's last day counts whole: up to the next day's first instant.
    if (rbGeracao->isChecked()) {
        condicoes << QStringLiteral("e.geracao >= :de AND e.geracao < :ateFim");
    } else if (rbSaida->isChecked()) {
        condicoes << QStringLiteral("e.dtSaida >= :de AND e.dtSaida < :ateFim");
    } else if (rbEntrega->isChecked()) {
        condicoes << QStringLiteral("e.dtEntrega >= :de AND e.dtEntrega < :ateFim");
    }
    if (m_idCliente > 0) {
        condicoes << QStringLiteral("v.idCliente = :idCliente");
    }
    const qint64 rota = TRota::ChaveDoTexto(cbRota->currentText());
    if (cbRota->currentIndex() > 0 && rota > 0) {
        condicoes << QStringLiteral("p.idRota = :idRota");
    }
    if (cbSituacao->currentIndex() > 0) {
        condicoes << QStringLiteral("e.situacao = :situacao");
    }
    q.SetParam(QStringLiteral("de"), dtDe->date());
    q.SetParam(QStringLiteral("ateFim"), dtAte->date().addDays(1));
    q.SetParam(QStringLiteral("idCliente"), m_idCliente);
    q.SetParam(QStringLiteral("idRota"), rota);
    q.SetParam(QStringLiteral("situacao"), cbSituacao->currentData().toString());
    return condicoes;
}

void TlstEntrega::btnClienteClick()
{
    TConexao *c = ConexaoCompartilhada();
    if (!c) {
        return;
    }
    TlstAuxiliar busca(this, *c);
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Clientes"));
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT p.idPessoa AS `Id. Cliente`, p.tipo AS `Tipo`, p.razaoSocial AS `Razão Social`,"),
        QStringLiteral("  p.nomeFantasia AS `Nome Fantasia`, p.cpfCnpj AS `CPF / CNPJ`, p.rgIe AS `RG / IE`,"),
        QStringLiteral("  c.uf AS `UF`, c.cidade AS `Cidade`, p.codCidade AS `Cod. Cidade`, p.bairro AS `Bairro`,"),
        QStringLiteral("  p.logradouro AS `Logradouro`, p.numero AS `Número`, p.complemento AS `Complemento`,"),
        QStringLiteral("  p.cep AS `CEP`, p.tel AS `Telefone`, p.email AS `e-mail`"),
        QStringLiteral("FROM pessoas p LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
        QStringLiteral("WHERE p.tpCliente = 'S' AND (p.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%'"),
        QStringLiteral("  OR p.nomeFantasia LIKE '%%' OR p.cpfCnpj LIKE '%%' OR c.cidade LIKE '%%')"),
        QStringLiteral("ORDER BY p.razaoSocial")});
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    TDataSet *d = busca.zrqAuxiliar;
    if (r != QDialog::Accepted || !d->Active() || d->IsEmpty()) {
        return;
    }
    m_idCliente = d->FieldByName(QStringLiteral("Id. Cliente"))->AsString().toLongLong();
    edtCliente->setText(QStringLiteral("[%1] %2").arg(m_idCliente).arg(d->FieldByName(QStringLiteral("Razão Social"))->AsString()));
    Filtrar();
}

void TlstEntrega::btnGerarEntregasClick()
{
    if (!PodeAgir(btnGerarEntregas)) {
        return;
    }
    TfrmGerarEntregas gerar(this);
    const int r = ExecutarGerar ? ExecutarGerar(gerar) : gerar.exec();
    if (r == QDialog::Accepted) {
        Filtrar();
        if (TDataSet *q = ZQMestre(); q && q->Active()) {
            q->Refresh();
            SetZQMestre(q);
        }
    }
}

void TlstEntrega::btnRotaClick()
{
    MDI.CriaForm<TrptComprovanteEntregaParcial>();
    if (auto *rpt = MDI.FormCriado<TrptComprovanteEntregaParcial>()) {
        rpt->cbRota->setCurrentText(cbRota->currentText());
    }
}

void TlstEntrega::BtnLocalizarClick()
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Connection()) {
        return;
    }
    TlstAuxiliar busca(this, *q->Connection());
    busca.setWindowTitle(QStringLiteral("Busca"));
    TDataSet *z = busca.zrqAuxiliar;
    const QStringList condicoes = Condicoes(*z);
    z->SetSQL(QStringList{
        QStringLiteral("SELECT e.idEntrega AS `ID`, e.idVenda AS `ID Venda`, e.situacao AS `Situação`, e.geracao AS `Gerado em`,"),
        QStringLiteral("  e.dtSaida AS `Dt Saida`, e.hrSaida AS `Hr Saida`, e.dtEntrega AS `Dt Entrega`, e.hrEntrega AS `Hr Entrega`,"),
        QStringLiteral("  o.nomeExibicao AS `Responsável`, e.motivoRecusa AS `Motivo da recusa`,"),
        QStringLiteral("  e.respRecebimento AS `Resp. Recebimento`, e.qtdeVolumes AS `Qtde. Volumes`"),
        QStringLiteral("FROM entrega e LEFT JOIN acesso_operadores o ON o.idOperador = e.idRespEntrega"),
        QStringLiteral("  LEFT JOIN vendas v ON v.idVenda = e.idVenda LEFT JOIN pessoas p ON p.idPessoa = v.idCliente"),
        QStringLiteral("WHERE (1=1)") +
            (condicoes.isEmpty() ? QString() : QStringLiteral(" AND (") + condicoes.join(QStringLiteral(") AND (")) + QLatin1Char(')')),
        QStringLiteral("  AND (e.idEntrega LIKE '%%' OR e.idVenda LIKE '%%' OR e.situacao LIKE '%%' OR e.geracao LIKE '%%'"),
        QStringLiteral("  OR e.dtSaida LIKE '%%' OR e.hrSaida LIKE '%%' OR e.dtEntrega LIKE '%%' OR e.hrEntrega LIKE '%%'"),
        QStringLiteral("  OR o.nomeExibicao LIKE '%%' OR e.motivoRecusa LIKE '%%' OR e.respRecebimento LIKE '%%'"),
        QStringLiteral("  OR e.qtdeVolumes LIKE '%%')"),
        QStringLiteral("ORDER BY e.idEntrega")});
    // The parameters again: the new text dropped what was bound before it.
    Condicoes(*z);
    const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
    if (r != QDialog::Accepted || !z->Active() || z->IsEmpty() || !q->Active()) {
        return;
    }
    IrParaLinha(*q, q->FieldByName(QStringLiteral("idEntrega")), z->FieldByName(QStringLiteral("ID"))->AsString(), cxGrid1);
    cxGrid1->setFocus();
}

void TlstEntrega::MudarSituacao(const QString &codigo)
{
    TDataSet *q = ZQMestre();
    if (!q || !q->Active() || q->IsEmpty()) {
        return;
    }
    const QModelIndex atual = cxGrid1->currentIndex();
    if (atual.isValid() && atual.row() + 1 != q->RecNo()) {
        q->SetRecNo(atual.row() + 1);
    }
    q->Edit();
    q->FieldByName(QStringLiteral("situacao"))->SetAsString(codigo);
    GravarDataSet(*q, true);
}
