// The clinical record frame: what every clinical record screen (the consultation, the stay) is
// made of the same way. The customer and pet boxes with their searches; the tabs of the exams,
// the prescriptions, the dose applications and the sale's other items, with their lists, grids,
// buttons and item dialogs; the loading of those lists; the searches and dialogs run through
// hooks that tests answer. A kind of record derives from it, adds its own editors and its first
// tab, and says through the virtual operations below what differs (the moment of a new item, the
// prescriber, what a deletion does). Its save uses TGravacaoRegistroClinico likewise.
#pragma once

#include "clinic/Dto.Amostras.h"
#include "clinic/Dto.AmostrasExames.h"
#include "clinic/Dto.Aplicacoes.h"
#include "clinic/Dto.ReceituarioPet.h"
#include "core/uObjList.h"
#include "petshop/Dto.ItensVendas.h"
#include "registries/Dto.Produtos.h"
#include "shell/ui/Base.Ficha.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QTabWidget;
class TButtonEditEx;
class TDBGridEx;
class TDataSet;
class TlstAuxiliar;

// The object names of the prescription tab's buttons: the rights are keyed by them, and each kind
// of record keeps the names its rights were stored under.
struct TNomesReceituario
{
    const char *Adicionar;
    const char *Apagar;
    const char *Editar;
};

// The rights of a clinical record's buttons under aGrupo: "Salvar", then the kind's own
// (object name, caption), then the frame's tabs with the kind's prescription button names.
void RegistrarDireitosRegistroClinico(const QString &aTela, const QString &aGrupo, const TNomesReceituario &aNomes,
                                      const QList<std::pair<const char *, const char *>> &aProprios);

class TfchRegistroClinico : public TbaseFicha
{
    Q_OBJECT
public:
    using TExame = DtoAmostrasExames::TAmostrasExamesDto;
    using TReceituario = DtoReceituarioPet::TReceituarioPetDto;
    using TAplicacao = DtoAplicacoes::TAplicacoesDto;
    using TOutro = DtoItensVendas::TItemVendaDto;

    ~TfchRegistroClinico() override;

    TConector *fConector = ConexaoCompartilhada();

    // How the item dialogs and the searches are run: exec() unless a test answers them.
    static inline std::function<int(QDialog &)> ExecutarDialogo;
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    TObjLst<TExame> *ListaExames() const { return fListaAExames.get(); }
    TObjLst<TReceituario> *ListaReceituario() const { return fListaReceituario.get(); }
    TObjLst<TAplicacao> *ListaAplicacoes() const { return fListaAplicacoes.get(); }
    TObjLst<TOutro> *ListaOutros() const { return fListaOutros.get(); }

    void edtClientePropertiesButtonClick();
    void edtPetPropertiesButtonClick();
    void btnExamesAddClick();
    void btnExamesEditClick();
    void btnExamesDeleteClick();
    void btnReceituarioAddClick();
    void btnReceituarioEditClick();
    void btnReceituarioDeleteClick();
    void btnAplicarDoseClick();
    void btnAplicacoesAddClick();
    void btnAplicacoesEditClick();
    void btnAplicacoesDeleteClick();

    TButtonEditEx *edtCliente = nullptr;
    TButtonEditEx *edtPet = nullptr;
    QTabWidget *tabs = nullptr;
    TDBGridEx *gridExames = nullptr;
    TDBGridEx *gridReceituario = nullptr;
    TDBGridEx *gridAplicacoes = nullptr;
    TDBGridEx *gridOutros = nullptr;
    QPushButton *btnExamesAdd = nullptr;
    QPushButton *btnExamesDelete = nullptr;
    QPushButton *btnExamesEdit = nullptr;
    QPushButton *btnReceituarioAdd = nullptr;
    QPushButton *btnReceituarioDelete = nullptr;
    QPushButton *btnReceituarioEdit = nullptr;
    QPushButton *btnAplicarDose = nullptr;
    QPushButton *btnAplicacoesAdd = nullptr;
    QPushButton *btnAplicacoesDelete = nullptr;
    QPushButton *btnAplicacoesEdit = nullptr;

protected:
    explicit TfchRegistroClinico(QWidget *parent);

    // The kind builds its editors in its own order (the order the focus follows) and calls these
    // where the frame's belong: the customer and pet boxes; the tab group; after the kind's own
    // first tab, the tabs Exames, Receituário, Aplicações and Outros. It places them with AddCampo.
    void CriarClientePet();
    void CriarAbas();
    void CriarAbasClinicas(const TNomesReceituario &aNomes);

    // Whether a record is shown (the handlers do nothing before).
    virtual bool TemRegistro() const = 0;

    // The moment a new exam or dose is made for.
    virtual QDateTime DataHoraItem() const = 0;
    // Who prescribes a new prescription: key and name.
    virtual std::pair<qint32, QString> Prescritor() const = 0;
    // What the kind adds to a new dose, made from a prescription (aDeReceita) or by hand.
    virtual void CompletarAplicacao(TAplicacao &aAplicacao, bool aDeReceita);
    // A prescription confirmed in its dialog, new or edited.
    virtual void ReceitaConfirmada(TReceituario &aReceita);
    // After the question was answered Yes: what deleting the row does (a stored one waits for the
    // save in fReceituarioApagado or fAplicacoesApagadas).
    virtual void ApagarReceita(TReceituario &aReceita) = 0;
    virtual void ApagarAplicacao(TAplicacao &aAplicacao) = 0;
    // A pet was chosen in its search.
    virtual void PetEscolhido();

    // The key in a coded box ("[key] name"): -1 when it has no "]"; the pet's and the customer's
    // as they go into a new item (0 for none).
    static qint64 Codigo(const QString &aTexto);
    static QString Codificado(qint64 aCodigo, const QString &aTexto);
    qint32 IdPet() const;
    qint32 IdCliente() const;

    int Dialogo(QDialog &aDialogo);
    bool Pesquisar(const QString &aTitulo, const QStringList &aSql, const QStringList &aOcultar,
                   const std::function<void(TDataSet &)> &aEscolha);

    // The record's sample and the exams of its sale; false (after an information box) when the
    // sample could not be read, and then the exams are not read either.
    bool CarregarExames(qint64 aIdVendaItem, qint64 aIdVenda);
    // The record's prescriptions and the doses of its sale; the deletions waiting for a save of
    // the record shown before are forgotten.
    void CarregarReceituario(qint64 aIdVendaItem);
    void CarregarAplicacoes(qint64 aIdVenda);
    // The sale's items of no clinical kind and not of the record's own kind.
    void CarregarOutros(qint64 aIdVenda, TTipoProd aTipoProprio);

    std::shared_ptr<DtoAmostras::TAmostrasDto> fDtoAmostra;
    std::unique_ptr<TObjLst<TExame>> fListaAExames;
    std::unique_ptr<TObjLst<TReceituario>> fListaReceituario;
    std::unique_ptr<TObjLst<TAplicacao>> fListaAplicacoes;
    std::unique_ptr<TObjLst<TOutro>> fListaOutros;
    // Stored prescriptions and doses taken off the tabs since the record was read: deleted by
    // its save (TGravacaoRegistroClinico), still stored after a "Cancelar".
    std::unique_ptr<TObjLst<TReceituario>> fReceituarioApagado;
    std::unique_ptr<TObjLst<TAplicacao>> fAplicacoesApagadas;

    // A tab of tabs with its read-only grid aNome and, when aBotoes is given, a row for its buttons.
    TDBGridEx *Aba(const QString &aTitulo, const char *aNome, QHBoxLayout **aBotoes);
    QPushButton *Botao(QHBoxLayout *aLinha, const char *aNome, const QString &aTitulo);
};
