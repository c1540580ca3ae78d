#include "sales/ui/uFrmTrocaPontos.h"

#include "core/UGancho.h"
#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "sales/Blo.Pontuacao.h"
#include "shell/UVariaveisGlobais.h"

#include <QAbstractItemDelegate>
#include <QAbstractTableModel>
#include <QMetaObject>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// The list's rows as the grid shows them; only the quantity takes input, and rows come only
// from the product chooser (the model inserts none itself).
class TTrocaPontosModelo : public QAbstractTableModel
{
public:
    enum Coluna { IdProduto, Nome, PontosUn, Quantidade, SubtotalPontos, Colunas };

    explicit TTrocaPontosModelo(TfrmTrocaPontos *tela) : QAbstractTableModel(tela), m_tela(tela) {}

    int rowCount(const QModelIndex &pai = QModelIndex()) const override
    {
        return pai.isValid() ? 0 : int(m_tela->m_itens.size());
    }
    int columnCount(const QModelIndex &pai = QModelIndex()) const override { return pai.isValid() ? 0 : Colunas; }

    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override
    {
        if (orientacao != Qt::Horizontal || papel != Qt::DisplayRole) {
            return QAbstractTableModel::headerData(secao, orientacao, papel);
        }
        switch (secao) {
        case IdProduto:
            return QStringLiteral("IdProduto");
        case Nome:
            return QStringLiteral("Nome");
        case PontosUn:
            return QStringLiteral("Pontos Un");
        case Quantidade:
            return QStringLiteral("Quantidade");
        case SubtotalPontos:
            return QStringLiteral("Subtotal Pontos");
        default:
            return QVariant();
        }
    }

    QVariant data(const QModelIndex &i, int papel) const override
    {
        if (!i.isValid() || i.row() >= m_tela->m_itens.size()) {
            return QVariant();
        }
        const TItemTrocaPontos &item = m_tela->m_itens.at(i.row());
        if (papel == Qt::TextAlignmentRole) {
            return i.column() == Nome ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                      : QVariant(Qt::AlignRight | Qt::AlignVCenter);
        }
        if (papel != Qt::DisplayRole && papel != Qt::EditRole) {
            return QVariant();
        }
        switch (i.column()) {
        case IdProduto:
            return item.IdProduto;
        case Nome:
            return item.Nome;
        case PontosUn:
            return item.PontosUn;
        case Quantidade:
            return QString::number(item.Quantidade);
        case SubtotalPontos:
            return item.SubtotalPontos();
        default:
            return QVariant();
        }
    }

    Qt::ItemFlags flags(const QModelIndex &i) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(i);
        if (i.isValid() && i.column() == Quantidade) {
            f |= Qt::ItemIsEditable;
        }
        return f;
    }

    bool setData(const QModelIndex &i, const QVariant &valor, int papel) override
    {
        if (!i.isValid() || papel != Qt::EditRole || i.column() != Quantidade || i.row() >= m_tela->m_itens.size()) {
            return false;
        }
        bool ok = false;
        const qint32 q = QuantidadeTrocaPontos(valor.toString(), &ok);
        if (!ok) {
            return false;
        }
        m_tela->m_itens[i.row()].Quantidade = q;
        emit dataChanged(index(i.row(), 0), index(i.row(), Colunas - 1));
        m_tela->quantidadeAlterada();
        return true;
    }

    void Recarregar()
    {
        beginResetModel();
        endResetModel();
    }

private:
    TfrmTrocaPontos *m_tela;
};

namespace {

int uFrmTrocaPontos_Executar(TlstAuxiliar &busca)
{
    return ExecutarBuscaPontos ? ExecutarBuscaPontos(busca) : busca.exec();
}

Currency uFrmTrocaPontos_Valor(const TDataSet &ds, const char *campo)
{
    return ds.FieldByName(QLatin1String(campo))->AsCurrency();
}

} // namespace

QString EscolherClientePontos(QWidget *dono)
{
    if (!DM1) {
        throw Exception(QStringLiteral("Não há conexão com o banco de dados."));
    }
    TlstAuxiliar busca(dono, *DM1->ZConnection, true);
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Clientes"));
    busca.zrqAuxiliar->SetSQL(SqlClientesTrocaPontos());
    busca.SetOcultarCampo(QStringLiteral("idVendedor"));
    busca.Open();
    if (uFrmTrocaPontos_Executar(busca) != QDialog::Accepted || !busca.zrqAuxiliar->Active() ||
        busca.zrqAuxiliar->IsEmpty()) {
        return QString();
    }
    return QLatin1Char('[') + busca.zrqAuxiliar->FieldByName(QStringLiteral("ID"))->AsString() +
           QStringLiteral("] ") + busca.zrqAuxiliar->FieldByName(QStringLiteral("RazaoSocial"))->AsString();
}

TfrmTrocaPontos::TfrmTrocaPontos(QWidget *parent) : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("Troca de pontos"));
    auto *conteudo = new QWidget(this);
    auto *v = new QVBoxLayout(conteudo);
    v->setContentsMargins(0, 0, 0, 0);

    auto *cabecalho = new QWidget(conteudo);
    auto *g = new QGridLayout(cabecalho);
    edtCliente = new QLineEdit(cabecalho);
    edtCliente->setObjectName(QStringLiteral("edtCliente"));
    edtCliente->setReadOnly(true);
    btnCliente = new QPushButton(QStringLiteral(". . ."), cabecalho);
    btnCliente->setObjectName(QStringLiteral("btnCliente"));
    g->addWidget(new QLabel(QStringLiteral("Cliente"), cabecalho), 0, 0);
    auto *linhaCliente = new QHBoxLayout;
    linhaCliente->addWidget(edtCliente, 1);
    linhaCliente->addWidget(btnCliente);
    g->addLayout(linhaCliente, 1, 0);
    auto *saldoTexto = new QLabel(QStringLiteral("SALDO:"), cabecalho);
    labelSaldo = new QLabel(QStringLiteral("00.000.000"), cabecalho);
    labelSaldo->setObjectName(QStringLiteral("labelSaldo"));
    auto *totalTexto = new QLabel(QStringLiteral("TOTAL:"), cabecalho);
    labelTotal = new QLabel(QStringLiteral("00.000.000"), cabecalho);
    labelTotal->setObjectName(QStringLiteral("labelTotal"));
    QFont grande = labelSaldo->font();
    grande.setBold(true);
    grande.setPointSize(grande.pointSize() + 6);
    for (QLabel *l : {saldoTexto, labelSaldo, totalTexto, labelTotal}) {
        l->setFont(grande);
    }
    auto *linhaPontos = new QHBoxLayout;
    linhaPontos->addWidget(saldoTexto);
    linhaPontos->addWidget(labelSaldo);
    linhaPontos->addStretch(1);
    linhaPontos->addWidget(totalTexto);
    linhaPontos->addWidget(labelTotal);
    g->addLayout(linhaPontos, 2, 0);
    v->addWidget(cabecalho);

    DBGridEx1 = new QTableView(conteudo);
    DBGridEx1->setObjectName(QStringLiteral("DBGridEx1"));
    m_modelo = new TTrocaPontosModelo(this);
    DBGridEx1->setModel(m_modelo);
    DBGridEx1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEx1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEx1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    DBGridEx1->horizontalHeader()->setSectionResizeMode(TTrocaPontosModelo::Nome, QHeaderView::Stretch);
    DBGridEx1->verticalHeader()->hide();
    v->addWidget(DBGridEx1, 1);

    MontarTela(conteudo, TBarra::MestreDetalhe);
    BtnPrint->hide();
    BtnLocalizar->hide();

    connect(btnCliente, &QPushButton::clicked, this, &TfrmTrocaPontos::btnClienteClick);
    connect(BtnAdd, &QPushButton::clicked, this, &TfrmTrocaPontos::BtnAddClick);
    connect(BtnEdit, &QPushButton::clicked, this, &TfrmTrocaPontos::BtnEditClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TfrmTrocaPontos::BtnDeleteClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmTrocaPontos::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TfrmTrocaPontos::BtnCancelClick);
}

void TfrmTrocaPontos::FormShow()
{
    btnCliente->setFocus();
}

int TfrmTrocaPontos::linhaAtual() const
{
    const QModelIndex i = DBGridEx1->currentIndex();
    const int linha = i.isValid() ? i.row() : 0;
    return qMin(linha, int(m_itens.size()) - 1);
}

void TfrmTrocaPontos::btnClienteClick()
{
    Guard("btnClienteClick", [this] {
        const QString escolhido = EscolherClientePontos(this);
        if (escolhido.isEmpty()) {
            return;
        }
        edtCliente->setText(escolhido);
        TPontuacaoBlo blo(DM1->ZConnection);
        saldo = blo.GetValores(CodeFromBracketText(escolhido).toInt()).Saldo;
        labelSaldo->setText(PontosTexto(saldo));
        BtnAdd->setFocus();
    });
}

void TfrmTrocaPontos::SelecionarProduto(TModoSelecao modo)
{
    if (!DM1) {
        throw Exception(QStringLiteral("Não há conexão com o banco de dados."));
    }
    TlstAuxiliar busca(this, *DM1->ZConnection, true);
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Produtos"));
    busca.zrqAuxiliar->SetSQL(SqlProdutosTrocaPontos());
    busca.zrqAuxiliar->SetParam(QLatin1String(ParamPontosPorValor),
                                PontosPorValorDeVenda(*DM1->ZConnection).toFixed(4));
    for (const char *c : {"cstCOFINS", "cstICMS", "cstIPI", "cstPIS", "pAgrICMSST", "pCOFINS", "pICMS", "pICMSST",
                          "pIPI", "pPIS", "pRedICMS", "pRedICMSST", "valVenda", "origem"}) {
        busca.SetOcultarCampo(QLatin1String(c));
    }
    busca.Open();
    if (uFrmTrocaPontos_Executar(busca) != QDialog::Accepted || !busca.zrqAuxiliar->Active() ||
        busca.zrqAuxiliar->IsEmpty()) {
        return;
    }
    const TDataSet &q = *busca.zrqAuxiliar;
    TItemTrocaPontos item;
    item.IdProduto = q.FieldByName(QStringLiteral("ID"))->AsInt64();
    item.Nome = q.FieldByName(QStringLiteral("Nome"))->AsString().left(TamanhoNomeTrocaPontos);
    item.PontosUn = qint32(uFrmTrocaPontos_Valor(q, "Pontos").rounded(0).raw() / Currency::Scale);
    item.Quantidade = 1;
    item.vUn = uFrmTrocaPontos_Valor(q, "valVenda");
    item.cstICMS = q.FieldByName(QStringLiteral("cstICMS"))->AsString();
    if (const TField *origem = q.FindField(QStringLiteral("origem")); origem && !origem->IsNull()) {
        item.Origem = qBound(0, origem->AsInteger(), 8);
    }
    item.pRedICMS = uFrmTrocaPontos_Valor(q, "pRedICMS");
    item.pICMS = uFrmTrocaPontos_Valor(q, "pICMS");
    item.pAgrICMSST = uFrmTrocaPontos_Valor(q, "pAgrICMSST");
    item.pRedICMSST = uFrmTrocaPontos_Valor(q, "pRedICMSST");
    item.pICMSST = uFrmTrocaPontos_Valor(q, "pICMSST");
    item.cstPIS = q.FieldByName(QStringLiteral("cstPIS"))->AsString();
    item.pPIS = uFrmTrocaPontos_Valor(q, "pPIS");
    item.cstCOFINS = q.FieldByName(QStringLiteral("cstCOFINS"))->AsString();
    item.pCOFINS = uFrmTrocaPontos_Valor(q, "pCOFINS");
    item.cstIPI = q.FieldByName(QStringLiteral("cstIPI"))->AsString();
    item.pIPI = uFrmTrocaPontos_Valor(q, "pIPI");

    int linha = 0;
    if (modo == TModoSelecao::Substituir && !m_itens.isEmpty()) {
        linha = linhaAtual();
        m_itens[linha] = item;
    } else {
        m_itens.append(item);
        linha = int(m_itens.size()) - 1;
    }
    m_modelo->Recarregar();
    DBGridEx1->setCurrentIndex(m_modelo->index(linha, TTrocaPontosModelo::Quantidade));
    AtualizarTotal();
}

void TfrmTrocaPontos::BtnAddClick()
{
    Guard("BtnAddClick", [this] { SelecionarProduto(TModoSelecao::Adicionar); });
}

void TfrmTrocaPontos::BtnEditClick()
{
    Guard("BtnEditClick", [this] {
        if (!m_itens.isEmpty()) {
            SelecionarProduto(TModoSelecao::Substituir);
        }
    });
}

void TfrmTrocaPontos::BtnDeleteClick()
{
    Guard("BtnDeleteClick", [this] {
        if (m_itens.isEmpty()) {
            return;
        }
        if (ShowMessageBox(QStringLiteral("Deseja apagar o item?"), windowTitle(), MsgFlags::Question) ==
            MsgResult::No) {
            return;
        }
        const int linha = linhaAtual();
        m_itens.removeAt(linha);
        m_modelo->Recarregar();
        if (!m_itens.isEmpty()) {
            DBGridEx1->setCurrentIndex(m_modelo->index(qMin(linha, int(m_itens.size()) - 1), 0));
        }
        AtualizarTotal();
    });
}

void TfrmTrocaPontos::AtualizarTotal()
{
    total = TotalTrocaPontos(m_itens);
    labelTotal->setText(PontosTexto(total));
}

void TfrmTrocaPontos::quantidadeAlterada()
{
    AtualizarTotal();
}

void TfrmTrocaPontos::BtnOkClick()
{
    Guard("BtnOkClick", [this] {
        // A quantity still being typed counts.
        if (QWidget *editor = DBGridEx1->indexWidget(DBGridEx1->currentIndex())) {
            QMetaObject::invokeMethod(DBGridEx1, "commitData", Q_ARG(QWidget *, editor));
            QMetaObject::invokeMethod(DBGridEx1, "closeEditor", Q_ARG(QWidget *, editor),
                                      Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
        }
        AtualizarTotal();

        const qint32 idCliente = CodeFromBracketText(edtCliente->text()).toInt();
        if (idCliente < 1) {
            ShowMessageBox(QStringLiteral("Selecione um cliente"), windowTitle(), MsgFlags::Information);
            btnCliente->setFocus();
            return;
        }
        if (m_itens.isEmpty()) {
            ShowMessageBox(QStringLiteral("Adicione pelo menos um item"), windowTitle(), MsgFlags::Information);
            BtnAdd->setFocus();
            return;
        }
        if (saldo < total) {
            ShowMessageBox(QString::fromUtf8(MsgSaldoExcedido), windowTitle(), MsgFlags::Information);
            BtnDelete->setFocus();
            return;
        }
        if (ShowMessageBox(QStringLiteral("Deseja realizar a troca?"), windowTitle(), MsgFlags::Question) ==
            MsgResult::No) {
            return;
        }
        if (!DM1) {
            throw Exception(QStringLiteral("Não há conexão com o banco de dados."));
        }
        TConexao &conexao = *DM1->ZConnection;
        TTrocaPontos troca(*DM1);
        TReturnInt64 r;
        TUnidadeTrabalho unidade(conexao);
        try {
            r = troca.Trocar(idCliente, m_itens);
            if (!r.HasError) {
                unidade.Confirmar();
            }
        } catch (const Exception &e) {
            r.HasError = true;
            r.Mensage = e.message();
        }
        if (r.HasError) {
            // Neither the movement, its items nor the debit stay, and the customer's row is free
            // again; the list stays as typed for another try.
            try {
                unidade.Desfazer();
            } catch (const Exception &e) {
                r.Mensage += QLatin1Char('\r') + e.message();
            }
            ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Information);
            return;
        }
        abrirNotas(r.Value);
        Fechar();
    });
}

void TfrmTrocaPontos::abrirNotas(qint64 idMovimentacao)
{
    TipoMovimentoAtual = QStringLiteral("S");
    if (!AbrirNotas) {
        AvisarGanchoAusente(QStringLiteral("A tela de notas"), windowTitle());
        return;
    }
    if (!DM1 || !DM1->zqMovimentacao) {
        return;
    }
    // The new movement alone: located without reading every movement of the shop.
    TDataSet &m = *DM1->zqMovimentacao;
    if (!AddSQLCondition(m, QStringLiteral("m.idMovimentacao = %1").arg(idMovimentacao))) {
        return;
    }
    for (m.First(); !m.Eof(); m.Next()) {
        if (m.FieldByName(QStringLiteral("idMovimentacao"))->AsInt64() == idMovimentacao) {
            m.Edit();
            AbrirNotas(TipoMovimentoAtual, m);
            return;
        }
    }
}

void TfrmTrocaPontos::BtnCancelClick()
{
    Guard("BtnCancelClick", [this] { Fechar(); });
}
